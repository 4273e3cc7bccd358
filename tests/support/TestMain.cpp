#include "platform/sanitizer/LibrariesStayLoaded.h"
#include "tests/support/DisplayRequirement.h"
#include "tests/support/TestDeviceRoot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (const std::string error = testsupport::CheckRequiredDisplay(); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    testsupport::TestDeviceRoot::Install();
    // Windows, named mutexes and power queues meet in the runtime folder: each test
    // program gets a private one (kept when the caller chose one, so that processes a
    // test starts share it), and never the user's own.
    std::string ownFolder;
    if (!std::getenv("TRELIN_RUNTIME_DIR")) {
        std::string pattern = (std::filesystem::temp_directory_path() / "trelin-test-run-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            ownFolder = pattern;
            setenv("TRELIN_RUNTIME_DIR", ownFolder.c_str(), 1);
        }
    }
    const int result = RUN_ALL_TESTS();
    if (!ownFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(ownFolder, ignored);
    }
    return result;
}
