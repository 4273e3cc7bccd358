#pragma once
// Where a drawable's corners land on the screen: through its world transform and a
// camera's projection into normalised device coordinates.
#include "tavra/include/Matrix4.h"
#include "tavra/include/Vector3.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavra {

// left, bottom, right, top
struct Box {
    float left = std::numeric_limits<float>::max();
    float bottom = std::numeric_limits<float>::max();
    float right = -std::numeric_limits<float>::max();
    float top = -std::numeric_limits<float>::max();
};

// The corners through the world transform and the projection (column-major) into
// normalised device coordinates. False when a corner lies at or behind the eye,
// where the division means nothing.
inline bool DeviceBox(const Matrix4 &world, const float projection[16], const Vector3 corners[4], Box &box)
{
    for (int i = 0; i < 4; ++i) {
        const Vector3 eye = Matrix4::TransformPoint(world, corners[i]);
        const float x = eye.x.ToFloat(), y = eye.y.ToFloat(), z = eye.z.ToFloat();
        const float cx = projection[0] * x + projection[4] * y + projection[8] * z + projection[12];
        const float cy = projection[1] * x + projection[5] * y + projection[9] * z + projection[13];
        const float cw = projection[3] * x + projection[7] * y + projection[11] * z + projection[15];
        if (!(cw > 0.0f))
            return false;
        const float nx = cx / cw, ny = cy / cw;
        box.left = std::min(box.left, nx);
        box.right = std::max(box.right, nx);
        box.bottom = std::min(box.bottom, ny);
        box.top = std::max(box.top, ny);
    }
    return std::isfinite(box.left) && std::isfinite(box.right) && std::isfinite(box.bottom) && std::isfinite(box.top);
}

} // namespace tavra
