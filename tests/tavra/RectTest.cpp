/*
 * Checks that the small value records can be filled by copying raw integers over them, and that
 * their constructors and accessors agree with that raw form. FromImage turns an integer array into
 * a record, which is compared with one built by constructor; the second test covers default values
 * and the fixed-point fields.
 */
#include "tavra/include/Color.h"
#include "tavra/include/Rect.h"
#include "tavra/include/RectF.h"
#include "tavra/include/Vector2.h"
#include "tavra/include/Vector3.h"

#include <gtest/gtest.h>

#include <cstring>

using lodrin::fixed;

namespace {

// Documents store these records as the image of their fields in declaration
// order; loaders copy the payload straight in.
template <typename T, size_t N>
T FromImage(const int32_t (&fields)[N])
{
    // Stops the build if T has padding or another field count, as the copy would then leave part
    // of it unset or overrun it.
    static_assert(sizeof(T) == sizeof fields);
    T value;
    std::memcpy(&value, fields, sizeof fields);
    return value;
}

TEST(ValueRecords, InMemoryImageIsTheFieldsInOrder)
{
    const int32_t four[] = {1, 2, 3, 4};
    const int32_t three[] = {1, 2, 3};
    const int32_t two[] = {1, 2};

    EXPECT_EQ(FromImage<tavra::Rect>(four), tavra::Rect(1, 2, 3, 4));
    EXPECT_EQ(FromImage<tavra::RectF>(four), tavra::RectF(1, 2, 3, 4));
    EXPECT_EQ(FromImage<tavra::Vector3>(three), tavra::Vector3(1, 2, 3));
    EXPECT_EQ(FromImage<tavra::Vector2>(two), tavra::Vector2(1, 2));

    const uint8_t bytes[] = {10, 20, 30, 40};
    tavra::Color c;
    std::memcpy(&c, bytes, sizeof bytes);
    EXPECT_EQ(c, tavra::Color(10, 20, 30, 40));
    EXPECT_EQ(c.r, 10);
    EXPECT_EQ(c.a, 40);
}

TEST(ValueRecords, ConstructorsAndAccessors)
{
    EXPECT_EQ(tavra::Color(), tavra::Color(0, 0, 0, 0));
    EXPECT_EQ(tavra::Rect(), tavra::Rect(0, 0, 0, 0));

    const tavra::RectF r(fixed::FromInt(1), fixed::FromInt(2), fixed::FromInt(3), fixed::FromInt(4));
    // The integer constructor takes raw fixed-point values: FromInt(3) is 3 * 65536 = 196608.
    EXPECT_EQ(r, tavra::RectF(65536, 131072, 196608, 262144));
    EXPECT_EQ(r.width.Raw(), 196608);

    tavra::Vector2 v;
    EXPECT_EQ(v, tavra::Vector2(0, 0));
    v.SetX(fixed::One());
    v.SetY(fixed::FromRaw(-5));
    EXPECT_EQ(v.GetX(), fixed::One());
    EXPECT_EQ(v.GetY().Raw(), -5);
    EXPECT_NE(v, tavra::Vector2(65536, 5));
}

} // namespace
