#include "tests/support/TestDeviceRoot.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::TestDeviceRoot::Install();
    return RUN_ALL_TESTS();
}
