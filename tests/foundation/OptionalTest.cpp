/*
 * Tests for lodrin::optional, first with an int and then with a BString, whose reference count
 * shows how many copies are alive. The count is 1 for the local string plus 1 for each optional
 * that holds it.
 */
#include "foundation/Optional.h"

#include <gtest/gtest.h>

#include "foundation/BString.h"

using Bstrlib::BString;

namespace {

TEST(Optional, HoldsAValueOnlyWhileSet)
{
    lodrin::optional<int> empty;
    EXPECT_FALSE(empty);
    EXPECT_FALSE(empty.is_initialized());
    EXPECT_EQ(empty.value_or(4), 4);

    lodrin::optional<int> seven = 7;
    ASSERT_TRUE(seven);
    EXPECT_EQ(*seven, 7);
    EXPECT_EQ(seven.get(), 7);
    EXPECT_NE(seven, empty);
    empty = seven;
    EXPECT_EQ(empty, seven);
    seven.reset();
    EXPECT_FALSE(seven.has_value());
    EXPECT_EQ(seven, lodrin::optional<int>());
}

TEST(Optional, ResetReleasesTheString)
{
    BString text(u"shared text");
    lodrin::optional<BString> held = text;
    EXPECT_EQ(text.referenceCount(), 2);
    held.reset();
    EXPECT_FALSE(held);
    EXPECT_EQ(text.referenceCount(), 1);
    // Resetting an empty optional is allowed and changes nothing.
    held.reset();
    EXPECT_FALSE(held);
}

TEST(Optional, CopiesAndMovesOwnTheirValue)
{
    BString text(u"abc");
    lodrin::optional<BString> a = text;
    {
        lodrin::optional<BString> b = a;
        EXPECT_EQ(text.referenceCount(), 3);
        // The move hands the reference over, so the count stays 3: text, a and c.
        lodrin::optional<BString> c = std::move(b);
        EXPECT_EQ(text.referenceCount(), 3);
        lodrin::optional<BString> d;
        d = std::move(c);
        EXPECT_EQ(*d, u"abc");
        // Assigning an empty optional releases the string of d, so the count drops from 3 to 2.
        d = lodrin::optional<BString>();
        EXPECT_EQ(text.referenceCount(), 2);
    }
    EXPECT_EQ(text.referenceCount(), 2);
    const auto &sameAsA = a; // self-assignment, spelt so the compiler lets it be
    a = sameAsA;
    EXPECT_EQ(text.referenceCount(), 2);
    // The new string replaces the held one, which leaves text as the only owner of "abc".
    a.emplace(u"other");
    EXPECT_EQ(text.referenceCount(), 1);
    EXPECT_EQ(a->length(), 5);
}

} // namespace
