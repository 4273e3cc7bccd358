#pragma once
// The shared indexes of the stores below a folder a test is about to remove: they
// are kept outside it, in the host's shared memory folder, and SQLite leaves one
// behind when a store's last connection does not close cleanly (a shell the test
// killed, a store cut under it, its folder swapped for a link).
#include "platform/sql/DescriptorFiles.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace testsupport {

inline void RemoveSharedIndexes(const std::string &folder)
{
    std::error_code error, ignored;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::end(it); it.increment(error)) {
        struct stat about {};
        if (::lstat(it->path().c_str(), &about) == 0 && S_ISREG(about.st_mode))
            std::filesystem::remove(platform::sql::SharedIndexFile(about), ignored);
    }
}

} // namespace testsupport
