#include "tests/support/TestDeviceRoot.h"

#include "tests/support/SharedIndexes.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace testsupport {
namespace {

// A static object, so that std::exit (death tests end that way) removes it too.
// Made before and destroyed after every other static object of the program:
// caches that outlive main (the engine's font cache) resolve paths as they go,
// and a root removed under them would be made anew from the bundled content.
struct Root {
    Root()
    {
        // A program started by a test (a peer process, a death test's child) works
        // on its parent's device, which the parent removes.
        if (const char *inherited = std::getenv("TRELIN_TEST_DEVICE_ROOT"); inherited && *inherited) {
            const char *current = std::getenv("TRELIN_DEVICE_ROOT");
            path = current && *current ? current : inherited;
            return;
        }
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/trelin-device-XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (!mkdtemp(buffer.data()))
            throw std::runtime_error("TestDeviceRoot could not create a temporary folder");
        path = buffer.data();
        owner = getpid();
        setenv("TRELIN_TEST_DEVICE_ROOT", path.c_str(), 1);
        setenv("TRELIN_DEVICE_ROOT", path.c_str(), 1);
    }
    ~Root()
    {
        // A forked child (a death test) and a program started by a test leave
        // their parent's folder alone.
        if (owner == 0 || getpid() != owner)
            return;
        std::error_code ignored;
        RemoveSharedIndexes(path);
        std::filesystem::remove_all(path, ignored);
    }

    std::string path;
    pid_t owner = 0;
};

Root g_root __attribute__((init_priority(101)));

Root &TheRoot()
{
    return g_root;
}

} // namespace

void TestDeviceRoot::Install()
{
    TheRoot();
}

const std::string &TestDeviceRoot::Path()
{
    return TheRoot().path;
}

} // namespace testsupport
