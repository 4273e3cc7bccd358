#include "tests/support/DisplayRequirement.h"
#include "tests/support/TestDeviceRoot.h"

#include <gtest/gtest.h>

#include <cstdio>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (const std::string error = testsupport::CheckRequiredDisplay(); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    testsupport::TestDeviceRoot::Install();
    return RUN_ALL_TESTS();
}
