#pragma once
// The enumerations that pointer and key input carry through the scene tree.
namespace tavra {

struct MouseButton {
    enum Value { None = 0, Left = 1, Middle = 2, Right = 4 };
};

struct MouseButtonEvent {
    enum Value { Down = 1, Up = 2, DoubleClick = 3 };
};

struct KeyboardEvent {
    enum Value { Down = 1, Up = 2 };
};

} // namespace tavra
