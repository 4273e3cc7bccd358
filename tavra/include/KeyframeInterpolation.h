#pragma once
// How each property type moves between two values: t counts 0..d, and the
// easing id is one of the Interpolate curves where the type uses one.
#include "foundation/Fixed.h"
#include "tavra/include/Color.h"
#include "tavra/include/Ease.h"
#include "tavra/include/Rect.h"
#include "tavra/include/RectF.h"
#include "tavra/include/Size.h"
#include "tavra/include/Vector2.h"
#include "tavra/include/Vector3.h"

#include <cstdint>

namespace tavra {

// The earlier value holds until the next keyframe.
struct StepInterpolation {
    template <class T>
    static void Interpolate(int32_t, int32_t, const T &from, const T &, int32_t, T &out)
    {
        out = from;
    }
};

// Straight lines on whole numbers, truncating toward zero; easing is ignored.
struct LinearIntegerInterpolation {
    static int32_t Line(int32_t t, int32_t d, int32_t from, int32_t to)
    {
        // 64-bit so that a long run cannot overflow the product.
        return static_cast<int32_t>(from + (int64_t(to) - from) * t / d);
    }

    static void Interpolate(int32_t t, int32_t d, const int &from, const int &to, int32_t, int &out)
    {
        out = Line(t, d, from, to);
    }
    static void Interpolate(int32_t t, int32_t d, const Color &from, const Color &to, int32_t, Color &out)
    {
        out.r = static_cast<uint8_t>(Line(t, d, from.r, to.r));
        out.g = static_cast<uint8_t>(Line(t, d, from.g, to.g));
        out.b = static_cast<uint8_t>(Line(t, d, from.b, to.b));
        out.a = static_cast<uint8_t>(Line(t, d, from.a, to.a));
    }
};

// The easing curves, per 16.16 component.
struct EasedInterpolation {
    static lodrin::fixed Component(int32_t t, int32_t d, lodrin::fixed from, lodrin::fixed to, int32_t easing)
    {
        // The change is a wrapping 32-bit difference of the raw values.
        const int32_t change = static_cast<int32_t>(static_cast<uint32_t>(to.Raw()) - static_cast<uint32_t>(from.Raw()));
        return Ease(lodrin::fixed::FromInt(t), from, lodrin::fixed::FromRaw(change), lodrin::fixed::FromInt(d), easing);
    }
    // Whole numbers eased as 16.16 values, keeping the integer part.
    static int32_t Whole(int32_t t, int32_t d, int32_t from, int32_t to, int32_t easing)
    {
        return Component(t, d, lodrin::fixed::FromInt(from), lodrin::fixed::FromInt(to), easing).Raw() / lodrin::fixed::kOneRaw;
    }

    static void Interpolate(int32_t t, int32_t d, const lodrin::fixed &from, const lodrin::fixed &to, int32_t easing,
                            lodrin::fixed &out)
    {
        out = Component(t, d, from, to, easing);
    }
    static void Interpolate(int32_t t, int32_t d, const Size &from, const Size &to, int32_t easing, Size &out)
    {
        out.width = Component(t, d, from.width, to.width, easing);
        out.height = Component(t, d, from.height, to.height, easing);
    }
    static void Interpolate(int32_t t, int32_t d, const Vector2 &from, const Vector2 &to, int32_t easing, Vector2 &out)
    {
        out.x = Component(t, d, from.x, to.x, easing);
        out.y = Component(t, d, from.y, to.y, easing);
    }
    static void Interpolate(int32_t t, int32_t d, const Vector3 &from, const Vector3 &to, int32_t easing, Vector3 &out)
    {
        out.x = Component(t, d, from.x, to.x, easing);
        out.y = Component(t, d, from.y, to.y, easing);
        out.z = Component(t, d, from.z, to.z, easing);
    }
    static void Interpolate(int32_t t, int32_t d, const RectF &from, const RectF &to, int32_t easing, RectF &out)
    {
        out.x = Component(t, d, from.x, to.x, easing);
        out.y = Component(t, d, from.y, to.y, easing);
        out.width = Component(t, d, from.width, to.width, easing);
        out.height = Component(t, d, from.height, to.height, easing);
    }
    static void Interpolate(int32_t t, int32_t d, const Rect &from, const Rect &to, int32_t easing, Rect &out)
    {
        out.x = Whole(t, d, from.x, to.x, easing);
        out.y = Whole(t, d, from.y, to.y, easing);
        out.width = Whole(t, d, from.width, to.width, easing);
        out.height = Whole(t, d, from.height, to.height, easing);
    }
};

} // namespace tavra
