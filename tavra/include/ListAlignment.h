#pragma once
// The enumerations shared by the layouts.

namespace tavra {

// The low four bits place the item vertically, the next four horizontally.
// Closest scrolls as little as makes the item visible.
struct ListAlignment {
    enum Value : int {
        ClosestVertical = 0,
        Top = 1,
        Bottom = 2,
        ClosestHorizontal = 0,
        Left = 16,
        Right = 32,
    };
    static constexpr int kVerticalMask = 0x0f;
    static constexpr int kHorizontalMask = 0xf0;
};

struct ListAlignmentOptions {
    enum Value : int {
        Snap = 0,
        // Glides there with the elastic return.
        Animate = 1,
    };
};

struct ScrollBehavior {
    enum Value : int {
        // Arrow keys move in two dimensions over the grid.
        Normal = 0,
        // Up and down step through the indexes in order.
        Snake = 1,
    };
};

} // namespace tavra
