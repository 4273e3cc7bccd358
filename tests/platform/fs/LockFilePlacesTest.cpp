// Every lock file of the layer is opened through FileLock: a link planted at its
// place is not followed and a FIFO there is not waited on. Each open runs in a peer
// process, so an open that would wait for ever fails the test instead of hanging it.
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/RuntimeFolder.h"
#include "platform/pim/CallLog.h"
#include "platform/process/NamedMutex.h"
#include "platform/process/WaitableMutex.h"
#include "platform/registry/WriteLock.h"
#include "tests/support/PeerProcess.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = platform::fs;

struct Place {
    const char *name;
    std::function<std::string()> path;
    // True when the lock could be used.
    std::function<bool()> open;
};

const std::vector<Place> &Places()
{
    static const std::vector<Place> places = {
        {"named mutex", [] { return fs::RuntimePath("mutex/" + fs::SafeFileName(u"Planted") + ".lock"); },
         [] {
             bool existed = false;
             return platform::process::NamedMutex::Create(u"Planted", existed) != nullptr;
         }},
        {"waitable mutex", [] { return fs::RuntimePath("sync/" + fs::SafeFileName(u"Planted") + ".lock"); },
         [] { return platform::process::WaitableMutex::Open(u"Planted") != nullptr; }},
        {"registry write lock", [] { return fs::DeviceRoot() + "/planted.db.lock"; },
         [] { return platform::registry::WriteLock::Open(fs::DeviceRoot() + "/planted.db.lock") != nullptr; }},
        {"call log", [] { return fs::DeviceRoot() + "/calllog.db"; },
         [] {
             platform::pim::HCALLLOG log = nullptr;
             if (platform::pim::PhoneOpenCallLog(&log) != platform::pim::S_OK)
                 return false;
             platform::pim::PhoneCloseCallLog(log);
             return true;
         }},
    };
    return places;
}

int OpenPlace()
{
    const std::string which = testsupport::PeerHear();
    for (const Place &place : Places())
        if (which == place.name)
            testsupport::PeerSay(place.open() ? "opened" : "refused");
    return 0;
}

const bool g_peer = testsupport::PeerRole("lock-place", OpenPlace);

enum class Plant { Link, Fifo };

class LockFilePlacesTest : public ::testing::TestWithParam<std::tuple<std::size_t, Plant>> {
protected:
    void TearDown() override
    {
        std::error_code ignored;
        if (!planted.empty())
            std::filesystem::remove(planted, ignored);
    }

    // The peer works on this program's device root: only the link's target is elsewhere.
    const testsupport::TempDeviceRoot elsewhere{testsupport::TempDeviceRoot::Use::Folder};
    std::string planted;
};

TEST_P(LockFilePlacesTest, WhatIsPlantedAtTheLockFilesPlaceIsRefusedNeitherFollowedNorWaitedOn)
{
    const Place &place = Places()[std::get<0>(GetParam())];
    const Plant plant = std::get<1>(GetParam());
    planted = place.path();
    std::error_code ignored;
    std::filesystem::remove(planted, ignored);
    const std::string target = elsewhere.Beside("target");
    if (plant == Plant::Link)
        ASSERT_EQ(::symlink(target.c_str(), planted.c_str()), 0) << planted;
    else
        ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0) << planted;

    testsupport::PeerProcess peer("lock-place");
    ASSERT_GT(peer.Pid(), 0);
    ASSERT_TRUE(peer.WriteLine(place.name));
    // An open that waits on the FIFO says nothing: ReadLine gives up with an empty line.
    EXPECT_EQ(peer.ReadLine(), "refused") << place.name;

    EXPECT_FALSE(std::filesystem::exists(target)) << place.name << " followed the link";
    struct stat about {};
    ASSERT_EQ(::lstat(planted.c_str(), &about), 0);
    EXPECT_TRUE(plant == Plant::Link ? S_ISLNK(about.st_mode) : S_ISFIFO(about.st_mode)) << "left in place";
}

INSTANTIATE_TEST_SUITE_P(EveryLockFile, LockFilePlacesTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, Places().size()),
                                            ::testing::Values(Plant::Link, Plant::Fifo)),
                         [](const auto &info) {
                             std::string name = Places()[std::get<0>(info.param)].name;
                             for (char &c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name + (std::get<1>(info.param) == Plant::Link ? "_link" : "_fifo");
                         });

} // namespace
