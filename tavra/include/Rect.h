#pragma once

#include "tavra/include/TavraExport.h"

#include <cstdint>

namespace tavra {

// A rectangle in whole numbers, stored x, y, width, height.
class TAVRA_API Rect {
public:
    Rect() = default;
    Rect(int32_t x, int32_t y, int32_t width, int32_t height) : x(x), y(y), width(width), height(height) {}

    bool operator==(const Rect &) const = default;

    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

static_assert(sizeof(Rect) == 16);

} // namespace tavra
