#include "platform/fs/DeviceRoot.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::fs {
namespace {

std::mutex g_mutex;
std::string g_override;
std::string g_prepared; // the last root known to exist
std::atomic<unsigned> g_generation{0};

std::string HomeDirectory()
{
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

std::string EnvironmentRoot()
{
    if (const char *root = std::getenv("TRELIN_DEVICE_ROOT"); root && *root)
        return root;
    if (const char *data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::string(data) + "/trelin/device";
    return HomeDirectory() + "/.local/share/trelin/device";
}

// mkdir -p; the folders we create hold the user's device state, so 0700.
void CreateDirectories(const std::string &path)
{
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/')
            continue;
        const std::string prefix = path.substr(0, pos);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return;
    }
}

// Where the device's first contents come from: TRELIN_CONTENT_DIR, else the
// bundled content of the tree this library was built from.
std::string BundledContent()
{
    if (const char *dir = std::getenv("TRELIN_CONTENT_DIR"); dir && *dir)
        return dir;
#ifdef TRELIN_BUNDLED_CONTENT
    return TRELIN_BUNDLED_CONTENT;
#else
    return {};
#endif
}

// A root that does not exist yet is made from the bundled content, so a first run
// finds the device's files and registry seed in place.
void PrepareRoot(const std::string &root)
{
    struct stat st;
    if (stat(root.c_str(), &st) == 0)
        return;
    CreateDirectories(root);
    const std::string content = BundledContent();
    if (content.empty())
        return;
    std::error_code error;
    std::filesystem::copy(content, root,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing,
                          error);
}

} // namespace

std::string DeviceRootPath()
{
    std::string root;
    {
        std::lock_guard lock(g_mutex);
        root = g_override;
    }
    if (root.empty())
        root = EnvironmentRoot();
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

std::string DeviceRoot()
{
    const std::string root = DeviceRootPath();
    std::lock_guard lock(g_mutex);
    if (root != g_prepared) {
        PrepareRoot(root);
        g_prepared = root;
    }
    return root;
}

void SetDeviceRoot(std::string path)
{
    std::lock_guard lock(g_mutex);
    g_override = std::move(path);
    g_prepared.clear();
    g_generation.fetch_add(1, std::memory_order_release);
}

unsigned DeviceRootGeneration()
{
    return g_generation.load(std::memory_order_acquire);
}

} // namespace platform::fs
