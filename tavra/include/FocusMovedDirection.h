#pragma once

namespace tavra {

// How the focus moved: None for a move that is not directional (scripts, default focus).
struct FocusMovedDirection {
    enum Value : int { None = 0, Up = 1, Down = 2, Left = 3, Right = 4 };
};

} // namespace tavra
