/*
 * Builds, combines, inverts and applies 4x4 transforms in 16.16 fixed point. Entries are stored
 * row by row and points are treated as columns, so the translation sits in entries 3, 7 and 11. A
 * default-constructed matrix is the identity, and the builders and the inversion rely on that by
 * changing only the entries they need.
 */
#include "tavra/include/Matrix4.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tavra {

using lodrin::fixed;

namespace {

constexpr Matrix4 kIdentity;

void SwapRows(Matrix4 &a, int i, int j)
{
    for (int c = 0; c < 4; ++c)
        std::swap(a.m[4 * i + c], a.m[4 * j + c]);
}

} // namespace

const Matrix4 &Matrix4::Identity()
{
    return kIdentity;
}

Matrix4 Matrix4::Zero()
{
    Matrix4 z;
    for (int i = 0; i < 4; ++i)
        z.m[5 * i] = fixed();
    return z;
}

Matrix4 Matrix4::Translation(fixed x, fixed y, fixed z)
{
    Matrix4 t;
    t.m[3] = x;
    t.m[7] = y;
    t.m[11] = z;
    return t;
}

Matrix4 Matrix4::Scaling(fixed x, fixed y, fixed z)
{
    Matrix4 s;
    s.m[0] = x;
    s.m[5] = y;
    s.m[10] = z;
    return s;
}

// Compares bytes without a tolerance: a matrix one raw step away from the identity does not count.
bool Matrix4::IsIdentity() const
{
    return std::memcmp(m, kIdentity.m, sizeof m) == 0;
}

bool Matrix4::operator==(const Matrix4 &o) const
{
    return std::memcmp(m, o.m, sizeof m) == 0;
}

// Computes other * this, so a point goes through the old transform first and through other second.
// Scaling by 2 followed by Multiply with a translation of 5 takes x = 1 to 7; the opposite order
// takes it to 12.
Matrix4 Matrix4::Multiply(const Matrix4 &other)
{
    if (other.IsIdentity())
        return *this;
    if (IsIdentity()) {
        *this = other;
        return *this;
    }

    // Collected apart from m, because later sums still read the old entries and other may be this
    // same matrix.
    int32_t r[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            int64_t sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += fixed::MulWide(other.m[4 * i + k].Raw(), m[4 * k + j].Raw());
            r[4 * i + j] = fixed::Saturate(sum);
        }
    }
    for (int i = 0; i < 16; ++i)
        m[i] = fixed::FromRaw(r[i]);
    return *this;
}

// Turns about x by a, then y by b, then z by c. Only the upper 3x3 entries are written, so the
// caller must have set the translation and the bottom row.
void Matrix4::MakeRotation(Matrix4 &matrix, fixed a, fixed b, fixed c)
{
    fixed sa, ca, sb, cb, sc, cc;
    fixed::SinCos(a, sa, ca);
    fixed::SinCos(b, sb, cb);
    fixed::SinCos(c, sc, cc);

    fixed *e = matrix.m;
    e[0] = cc * cb;
    e[1] = cc * (sb * sa) - sc * ca;
    e[2] = cc * (sb * ca) + sc * sa;
    e[4] = sc * cb;
    e[5] = sc * (sb * sa) + cc * ca;
    e[6] = sc * (sb * ca) - cc * sa;
    e[8] = -sb;
    e[9] = cb * sa;
    e[10] = cb * ca;
}

Vector3 Matrix4::TransformPoint(const Matrix4 &matrix, const Vector3 &p)
{
    // The translation is added raw because the MulWide products are already on the same scale. The
    // bottom row is ignored: there is no division by w.
    const fixed *e = matrix.m;
    auto row = [&](int i) {
        return fixed::FromRaw(fixed::Saturate(fixed::MulWide(e[i].Raw(), p.x.Raw()) +
                                              fixed::MulWide(e[i + 1].Raw(), p.y.Raw()) +
                                              fixed::MulWide(e[i + 2].Raw(), p.z.Raw()) + e[i + 3].Raw()));
    };
    return Vector3(row(0), row(4), row(8));
}

// Gauss-Jordan elimination: the row steps that turn w into the identity turn r from the identity
// into the inverse. Scaling(2, 4, 1) yields 0.5, 0.25 and 1 on the diagonal. Working on copies
// lets result be the same object as matrix.
bool Matrix4::TryInverse(const Matrix4 &matrix, Matrix4 &result)
{
    Matrix4 w = matrix;
    Matrix4 r;

    for (int k = 0; k < 4; ++k) {
        // Pivot on the largest entry of the column: a tiny pivot (a node turned
        // by a right angle has cosines of a few steps) would blow the row up
        // past the 16.16 range.
        int best = k;
        // Widened to 64 bits because the absolute value of the lowest 32-bit number does not fit
        // in 32 bits.
        for (int i = k + 1; i < 4; ++i)
            if (std::abs(int64_t(w.Get(i, k).Raw())) > std::abs(int64_t(w.Get(best, k).Raw())))
                best = i;
        if (best != k) {
            SwapRows(w, best, k);
            SwapRows(r, best, k);
        }

        const fixed pivot = w.Get(k, k);
        if (pivot == fixed()) {
            // No row left with a non-zero entry in this column: singular.
            result = Zero();
            return false;
        }
        for (int c = 0; c < 4; ++c) {
            w.m[4 * k + c] /= pivot;
            r.m[4 * k + c] /= pivot;
        }

        for (int i = 0; i < 4; ++i) {
            // Must be a copy, since the loop below overwrites this entry at c == k and still needs
            // the factor afterwards.
            const fixed f = w.Get(i, k);
            if (i == k || f == fixed())
                continue;
            for (int c = 0; c < 4; ++c) {
                w.m[4 * i + c] -= f * w.m[4 * k + c];
                r.m[4 * i + c] -= f * r.m[4 * k + c];
            }
        }
    }

    result = r;
    return true;
}

// Drops the success flag: a singular matrix shows only as an all-zero result.
Matrix4 &Matrix4::Inverse(const Matrix4 &matrix, Matrix4 &result)
{
    TryInverse(matrix, result);
    return result;
}

void Matrix4::GetTransposed(int32_t out[16]) const
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[4 * column + row] = m[4 * row + column].Raw();
}

} // namespace tavra
