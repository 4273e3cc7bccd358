#pragma once

#include "tavra/include/TavraExport.h"

#include <cstdint>

namespace tavra {

// Four 8-bit channels stored r, g, b, a (documents hold these four bytes).
class TAVRA_API Color {
public:
    Color() = default;
    Color(uint8_t r, uint8_t g, uint8_t b, uint8_t a) : r(r), g(g), b(b), a(a) {}

    bool operator==(const Color &) const = default;

    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
};

static_assert(sizeof(Color) == 4);

} // namespace tavra
