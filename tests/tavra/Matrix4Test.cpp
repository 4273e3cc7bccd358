#include "tavra/include/Matrix4.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

using lodrin::fixed;
using tavra::Matrix4;
using tavra::Vector3;

namespace {

constexpr int32_t kHalfPi = 102944;

fixed F(int whole)
{
    return fixed::FromInt(whole);
}

Vector3 Whole(int x, int y, int z)
{
    return Vector3(F(x), F(y), F(z));
}

Matrix4 FromRows(const int32_t (&raw)[16])
{
    Matrix4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = fixed::FromRaw(raw[i]);
    return m;
}

Matrix4 FromWholeRows(const int (&whole)[16])
{
    Matrix4 m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = F(whole[i]);
    return m;
}

// The translation column carries the rounding of hundreds of units, so it gets
// its own tolerance.
void ExpectNear(const Matrix4 &actual, const Matrix4 &expected, int32_t tolerance, int32_t translationTolerance)
{
    for (int i = 0; i < 16; ++i) {
        const int32_t allowed = (i % 4 == 3 && i != 15) ? translationTolerance : tolerance;
        EXPECT_LE(std::abs(actual.m[i].Raw() - expected.m[i].Raw()), allowed) << "entry " << i;
    }
}

void ExpectNear(const Vector3 &actual, const Vector3 &expected, int32_t tolerance)
{
    EXPECT_LE(std::abs(actual.x.Raw() - expected.x.Raw()), tolerance);
    EXPECT_LE(std::abs(actual.y.Raw() - expected.y.Raw()), tolerance);
    EXPECT_LE(std::abs(actual.z.Raw() - expected.z.Raw()), tolerance);
}

TEST(Matrix4, DefaultIsTheIdentityRowByRow)
{
    const Matrix4 m;
    EXPECT_TRUE(m.IsIdentity());
    EXPECT_EQ(m, Matrix4::Identity());
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(m.Get(r, c), r == c ? fixed::One() : fixed());
    EXPECT_FALSE(Matrix4::Translation(F(1), F(0), F(0)).IsIdentity());

    // Translation lives in the last column: entries 3, 7, 11.
    const Matrix4 t = Matrix4::Translation(F(1), F(2), F(3));
    EXPECT_EQ(t.m[3], F(1));
    EXPECT_EQ(t.m[7], F(2));
    EXPECT_EQ(t.m[11], F(3));
    int32_t gl[16];
    t.GetTransposed(gl);
    EXPECT_EQ(gl[12], 65536);
    EXPECT_EQ(gl[13], 131072);
    EXPECT_EQ(gl[14], 196608);
    EXPECT_EQ(gl[15], 65536);
    EXPECT_EQ(gl[3], 0);
}

TEST(Matrix4, MultiplyWithTheIdentityCopiesExactly)
{
    // Odd raw values would lose their lowest bit in a real fixed multiplication.
    const Matrix4 odd = FromRows({65537, 3, 5, 7, 9, 65539, 11, 13, 15, 17, 65541, 19, 0, 0, 0, 65536});

    Matrix4 a = odd;
    EXPECT_EQ(a.Multiply(Matrix4()), odd);
    EXPECT_EQ(a, odd);

    Matrix4 b;
    EXPECT_EQ(b.Multiply(odd), odd);
    EXPECT_EQ(b, odd);
}

TEST(Matrix4, MultiplyAppliesOtherAfterThis)
{
    const int A[16] = {1, 2, 0, 1, 0, 1, 3, 0, 2, 0, 1, -1, 0, 0, 0, 1};
    const int B[16] = {2, 0, 1, 0, 1, 1, 0, 2, 0, -1, 1, 3, 0, 0, 0, 1};
    // B x A, computed by hand.
    const int BA[16] = {4, 4, 1, 1, 1, 3, 3, 3, 2, -1, -2, 2, 0, 0, 0, 1};

    Matrix4 m = FromWholeRows(A);
    const Matrix4 returned = m.Multiply(FromWholeRows(B));
    EXPECT_EQ(m, FromWholeRows(BA));
    EXPECT_EQ(returned, m);

    // Translate, then scale: the scale also scales the translation.
    Matrix4 ts = Matrix4::Translation(F(1), F(0), F(0));
    ts.Multiply(Matrix4::Scaling(F(2), F(2), F(2)));
    EXPECT_EQ(Matrix4::TransformPoint(ts, Vector3()), Whole(2, 0, 0));

    Matrix4 st = Matrix4::Scaling(F(2), F(2), F(2));
    st.Multiply(Matrix4::Translation(F(1), F(0), F(0)));
    EXPECT_EQ(Matrix4::TransformPoint(st, Vector3()), Whole(1, 0, 0));

    // A product may take itself as the other operand.
    Matrix4 sq = FromWholeRows(A);
    sq.Multiply(sq);
    const int AA[16] = {1, 4, 6, 2, 6, 1, 6, -3, 4, 4, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(sq, FromWholeRows(AA));
}

TEST(Matrix4, TransformPointUsesTheLastColumnWithoutDivision)
{
    const Matrix4 t = Matrix4::Translation(F(5), F(-6), F(7));
    EXPECT_EQ(Matrix4::TransformPoint(t, Vector3()), Whole(5, -6, 7));

    const int M[16] = {2, 0, 0, 1, 0, 3, 1, 2, 1, 0, -1, 3, 9, 9, 9, 9};
    // The last row is ignored: no perspective division.
    EXPECT_EQ(Matrix4::TransformPoint(FromWholeRows(M), Whole(1, 1, 1)), Whole(3, 6, 3));
    EXPECT_EQ(Matrix4::TransformPoint(FromWholeRows(M), Vector3(32768, 0, 0)), Vector3(131072, 131072, 229376));

    // 400 x 100 is beyond the range but the row's total is not.
    Matrix4 far = Matrix4::Scaling(F(400), F(1), F(1));
    far.m[3] = F(-30000);
    EXPECT_EQ(Matrix4::TransformPoint(far, Whole(100, 0, 0)), Whole(10000, 0, 0));
    EXPECT_EQ(Matrix4::TransformPoint(far, Whole(200, 0, 0)).x.Raw(), std::numeric_limits<int32_t>::max());
}

TEST(Matrix4, RotationAboutZByAQuarterTurn)
{
    Matrix4 m = Matrix4::Translation(F(4), F(5), F(6));
    Matrix4::MakeRotation(m, fixed(), fixed(), fixed::FromRaw(kHalfPi));

    // sin = 65512 and cos = -28 at pi/2; cos x 1.0 and sin x 1.0 are exact.
    const Matrix4 expected = FromRows({-28, -65512, 0, 4 * 65536, 65512, -28, 0, 5 * 65536, 0, 0, 65536,
                                       6 * 65536, 0, 0, 0, 65536});
    EXPECT_EQ(m, expected);

    Matrix4 r;
    Matrix4::MakeRotation(r, fixed(), fixed(), fixed::FromRaw(kHalfPi));
    // Counter-clockwise in the y-up scene: x turns into y.
    ExpectNear(Matrix4::TransformPoint(r, Whole(1, 0, 0)), Whole(0, 1, 0), 32);
    ExpectNear(Matrix4::TransformPoint(r, Whole(0, 1, 0)), Whole(-1, 0, 0), 32);
}

TEST(Matrix4, RotationAppliesXThenYThenZ)
{
    Matrix4 y;
    Matrix4::MakeRotation(y, fixed(), fixed::FromRaw(kHalfPi), fixed());
    ExpectNear(Matrix4::TransformPoint(y, Whole(1, 0, 0)), Whole(0, 0, -1), 32);

    Matrix4 x;
    Matrix4::MakeRotation(x, fixed::FromRaw(kHalfPi), fixed(), fixed());
    ExpectNear(Matrix4::TransformPoint(x, Whole(0, 1, 0)), Whole(0, 0, 1), 32);

    // Rx takes (0, 1, 0) to (0, 0, 1), which Rz leaves alone; Rz first would
    // have given (-1, 0, 0).
    Matrix4 xz;
    Matrix4::MakeRotation(xz, fixed::FromRaw(kHalfPi), fixed(), fixed::FromRaw(kHalfPi));
    ExpectNear(Matrix4::TransformPoint(xz, Whole(0, 1, 0)), Whole(0, 0, 1), 64);
}

TEST(Matrix4, InverseOfTranslationAndScaleIsExact)
{
    Matrix4 inv;
    EXPECT_EQ(Matrix4::Inverse(Matrix4::Translation(F(3), F(-4), F(5)), inv),
              Matrix4::Translation(F(-3), F(4), F(-5)));
    EXPECT_EQ(inv, Matrix4::Translation(F(-3), F(4), F(-5)));

    const fixed half = fixed::FromRaw(32768);
    EXPECT_EQ(Matrix4::Inverse(Matrix4::Scaling(F(2), F(2), F(2)), inv), Matrix4::Scaling(half, half, half));
    EXPECT_EQ(Matrix4::Inverse(Matrix4(), inv), Matrix4());
}

TEST(Matrix4, InverseSwapsRowsWhenTheDiagonalHoldsAZero)
{
    const int M[16] = {0, 2, 0, 5, 4, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
    Matrix4 inv;
    ASSERT_TRUE(Matrix4::TryInverse(FromWholeRows(M), inv));
    // Rows of the inverse by hand: x = (y' - 1) / 4, y = (x' - 5) / 2.
    const int32_t expected[16] = {0, 16384, 0, -16384, 32768, 0, 0, -163840, 0, 0, 65536, 0, 0, 0, 0, 65536};
    EXPECT_EQ(inv, FromRows(expected));

    // A zero that only appears on the diagonal after elimination.
    const int N[16] = {1, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    ASSERT_TRUE(Matrix4::TryInverse(FromWholeRows(N), inv));
    Matrix4 product = inv;
    product.Multiply(FromWholeRows(N));
    EXPECT_EQ(product, Matrix4());
}

TEST(Matrix4, ProductWithTheInverseIsTheIdentityWithinRounding)
{
    struct Transform {
        int32_t rx, ry, rz;
        int sx, sy, sz;
        int tx, ty, tz;
    };
    const Transform cases[] = {
        {0, 0, 34315, 1, 1, 1, 240, -320, 0},
        // A right angle leaves cosines of a few steps on the diagonal: dividing
        // by them as pivots would overflow the translation.
        {0, 0, 102944, 1, 1, 1, 240, -320, 0},
        {0, 0, -102944, 2, 2, 1, -480, 640, 10},
        {12345, -23456, 34567, 2, 3, 1, -17, 99, 4},
        {-70000, 51472, 102944, 5, 5, 5, 480, -640, -100},
    };
    for (const Transform &c : cases) {
        Matrix4 m;
        Matrix4::MakeRotation(m, fixed::FromRaw(c.rx), fixed::FromRaw(c.ry), fixed::FromRaw(c.rz));
        m.Multiply(Matrix4::Scaling(F(c.sx), F(c.sy), F(c.sz)));
        m.Multiply(Matrix4::Translation(F(c.tx), F(c.ty), F(c.tz)));

        Matrix4 inv;
        ASSERT_TRUE(Matrix4::TryInverse(m, inv));
        Matrix4 product = m;
        product.Multiply(inv);
        ExpectNear(product, Matrix4(), 64, 4096); // 1/1024 and 1/16

        // A point maps back to where it came from.
        const Vector3 p = Whole(7, -11, 3);
        ExpectNear(Matrix4::TransformPoint(inv, Matrix4::TransformPoint(m, p)), p, 4096);
    }
}

TEST(Matrix4, SingularMatricesGiveZeroWithoutFaulting)
{
    const Matrix4 flat = Matrix4::Scaling(F(1), fixed(), F(1)); // a node scaled to zero
    int rank3[16] = {1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Matrix4 cases[] = {flat, Matrix4::Zero(), FromWholeRows(rank3)};
    for (const Matrix4 &m : cases) {
        Matrix4 inv = Matrix4::Translation(F(1), F(1), F(1));
        EXPECT_FALSE(Matrix4::TryInverse(m, inv));
        EXPECT_EQ(inv, Matrix4::Zero());
        EXPECT_EQ(Matrix4::Inverse(m, inv), Matrix4::Zero());
    }
}

} // namespace
