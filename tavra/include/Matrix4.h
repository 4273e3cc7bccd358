#pragma once

#include "foundation/Fixed.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/Vector3.h"

#include <cstdint>

namespace tavra {

// A 4 x 4 transform in 16.16 fixed point, stored row by row (entry 4 * row + column)
// and applied to column vectors: translation sits in entries 3, 7 and 11.
// GL reads matrices column by column, so it is handed the transpose.
class TAVRA_API Matrix4 {
public:
    // The identity.
    constexpr Matrix4()
        : m{kOne, {}, {}, {}, {}, kOne, {}, {}, {}, {}, kOne, {}, {}, {}, {}, kOne}
    {
    }

    static const Matrix4 &Identity();
    static Matrix4 Zero();
    static Matrix4 Translation(lodrin::fixed x, lodrin::fixed y, lodrin::fixed z);
    static Matrix4 Scaling(lodrin::fixed x, lodrin::fixed y, lodrin::fixed z);

    lodrin::fixed Get(int row, int column) const { return m[4 * row + column]; }
    void Set(int row, int column, lodrin::fixed value) { m[4 * row + column] = value; }

    // Byte-for-byte comparison with the identity: the fast path of Multiply.
    bool IsIdentity() const;

    // this = other x this (other applied after this); returns the result.
    Matrix4 Multiply(const Matrix4 &other);

    // Writes the upper-left 3 x 3 block with Rz(c) x Ry(b) x Rx(a), angles in
    // radians; the other entries are left as they are.
    static void MakeRotation(Matrix4 &matrix, lodrin::fixed a, lodrin::fixed b, lodrin::fixed c);

    // matrix x (x, y, z, 1) without perspective division.
    static Vector3 TransformPoint(const Matrix4 &matrix, const Vector3 &point);

    // Writes the inverse into result and returns it. A singular matrix gives
    // the zero matrix; callers that must tell use TryInverse.
    static Matrix4 &Inverse(const Matrix4 &matrix, Matrix4 &result);
    // False (and result zero) when the matrix is singular.
    static bool TryInverse(const Matrix4 &matrix, Matrix4 &result);

    // The column-major image GL's fixed-point matrix calls expect.
    void GetTransposed(int32_t out[16]) const;

    bool operator==(const Matrix4 &o) const;

    lodrin::fixed m[16];

private:
    static constexpr lodrin::fixed kOne = lodrin::fixed::One();
};

static_assert(sizeof(Matrix4) == 64);

} // namespace tavra
