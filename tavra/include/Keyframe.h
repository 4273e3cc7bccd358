#pragma once

#include <cstdint>

namespace tavra {

// A value at a frame of the owning clip's timeline.
template <class T>
struct Keyframe {
    int32_t frame = 0;
    T value{};
};

} // namespace tavra
