/*
 * Checks the buffer contract of Binary: shrinking keeps the leading bytes, a size of zero leaves a
 * null data pointer, copies own separate storage, and a move empties its source.
 */
#include "tavra/include/Binary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>

using tavra::Binary;

namespace {

TEST(BinaryTest, ResizeKeepsWhatFitsAndZeroFrees)
{
    Binary blob;
    EXPECT_EQ(blob.GetData(), nullptr);
    ASSERT_TRUE(blob.Resize(4));
    std::memcpy(blob.GetData(), "abcd", 4);
    ASSERT_TRUE(blob.Resize(2));
    EXPECT_EQ(blob.GetSize(), 2u);
    EXPECT_EQ(std::memcmp(blob.GetData(), "ab", 2), 0);
    ASSERT_TRUE(blob.Resize(0));
    EXPECT_EQ(blob.GetData(), nullptr);
    EXPECT_EQ(blob.GetSize(), 0u);
}

TEST(BinaryTest, CopiesAreDeepAndMovesTransfer)
{
    Binary blob;
    ASSERT_TRUE(blob.Resize(3));
    std::memcpy(blob.GetData(), "xyz", 3);

    Binary copy(blob);
    ASSERT_EQ(copy.GetSize(), 3u);
    EXPECT_NE(copy.GetData(), blob.GetData());
    copy.GetData()[0] = 'X';
    EXPECT_EQ(blob.GetData()[0], 'x');

    Binary moved(std::move(copy));
    // Reading copy after the move is deliberate: the test requires a moved-from Binary to report
    // size zero.
    EXPECT_EQ(copy.GetSize(), 0u);
    EXPECT_EQ(moved.GetData()[0], 'X');

    blob = moved;
    EXPECT_EQ(blob.GetData()[0], 'X');
    blob = Binary();
    EXPECT_EQ(blob.GetSize(), 0u);
}

} // namespace
