// Digits of whole numbers as the scripts ask for them.
#include "shell/NumberUtilities.h"

#include <gtest/gtest.h>

namespace {

using Trelin::Services::NumberUtilities;

TEST(NumberUtilitiesTest, DigitsCountFromTheUnits)
{
    struct Case {
        int number, position, digit;
    } cases[] = {
        {1234, 2, 3}, {1234, 0, 4}, {1234, 1, 4}, {1234, 4, 1}, {1234, 6, 0}, {-123, 1, -3}, {7, 5, 0},
        {2147483647, 10, 2}, {-2147483647 - 1, 10, -2},
        // Beyond ten digits there is no digit (the power of ten used to overflow).
        {2147483647, 11, 0}, {1234, 40, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NumberUtilities::GetDigit(c.number, c.position), c.digit) << c.number << " at " << c.position;
}

} // namespace
