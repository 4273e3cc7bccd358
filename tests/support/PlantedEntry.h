#pragma once
// What another program of the user can plant where a store or a file of the
// runtime folder belongs, before it is first opened: a link to a file outside, a
// dangling link out, a FIFO. PlantAndOpen plants one, runs the code that opens (or
// writes) the file there, and checks that it neither waited on the FIFO, nor
// wrote or made anything at a link's target, nor replaced the planted entry.
#include "tests/support/FifoRelease.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace testsupport {

enum class Plant { LinkToFile, DanglingLink, Fifo };

inline const char *PlantName(Plant plant)
{
    switch (plant) {
    case Plant::LinkToFile: return "a link to a file outside";
    case Plant::DanglingLink: return "a dangling link";
    case Plant::Fifo: return "a FIFO";
    }
    return "";
}

// `place` is where the file belongs, `outside` a path outside the folder a link
// leads to; `open` answers whether it opened the file. The answer, or true when it
// waited on the FIFO.
inline bool PlantAndOpen(Plant plant, const std::string &place, const std::string &outside,
                         const std::function<bool()> &open)
{
    if (plant == Plant::LinkToFile) {
        std::ofstream(outside) << "";
        ::chmod(outside.c_str(), 0644);
    }
    if (plant == Plant::Fifo)
        EXPECT_EQ(::mkfifo(place.c_str(), 0600), 0);
    else
        EXPECT_EQ(::symlink(outside.c_str(), place.c_str()), 0);

    bool opened = true;
    EXPECT_TRUE(ReturnsWithoutWaitingOn(place, open, opened, 10)) << "it waited on the FIFO";
    struct stat about {};
    ::lstat(place.c_str(), &about);
    EXPECT_TRUE(plant == Plant::Fifo ? S_ISFIFO(about.st_mode) : S_ISLNK(about.st_mode))
        << "the planted entry was replaced";
    if (plant == Plant::LinkToFile) {
        EXPECT_EQ(std::filesystem::file_size(outside), 0u) << "the file outside was written";
        struct stat target {};
        ::stat(outside.c_str(), &target);
        EXPECT_EQ(target.st_mode & 0777, 0644u) << "the mode of the file outside was changed";
    } else if (plant == Plant::DanglingLink) {
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(outside)))
            << "a file was made at the link's target";
    }
    std::filesystem::remove(outside);
    return opened;
}

} // namespace testsupport
