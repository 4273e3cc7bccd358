#pragma once
// A position handed with mouse and swipe input: window pixels, y growing downwards.
#include <cstdint>

namespace tavra {

struct Point {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(const Point &, const Point &) = default;
};

} // namespace tavra
