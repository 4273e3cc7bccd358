// A store file is made private before SQLite writes to it, and a link or FIFO
// planted where a store belongs is refused: nothing outside the device root is
// opened, made or has its mode changed, for the helper and for both stores that
// open through it.
#include "platform/cedb/CeVolume.h"
#include "platform/pim/CallLog.h"
#include "platform/pim/ChangeWatch.h"
#include "platform/pim/ContactStore.h"
#include "platform/pim/MessageDatabase.h"
#include "platform/registry/Registry.h"
#include "platform/sql/PrivateStore.h"
#include "tests/support/PlantedEntry.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

namespace pim = platform::pim;
namespace sql = platform::sql;

mode_t ModeOf(const std::string &path)
{
    struct stat about {};
    return ::lstat(path.c_str(), &about) == 0 ? about.st_mode : 0;
}

TEST(PrivateStoreTest, AStoreIsMadeOrMadePrivateAndOpens)
{
    const testsupport::TempDeviceRoot device;
    const std::string path = device.HostPath("made.db");
    sql::PrivateStore made = sql::OpenPrivateStore(path);
    ASSERT_NE(made.db, nullptr) << made.error;
    EXPECT_TRUE(made.fresh);
    EXPECT_EQ(ModeOf(path) & 0777, 0600u);
    sqlite3_close(made.db);

    ::chmod(path.c_str(), 0644);
    sql::PrivateStore again = sql::OpenPrivateStore(path);
    ASSERT_NE(again.db, nullptr) << again.error;
    EXPECT_FALSE(again.fresh);
    EXPECT_EQ(ModeOf(path) & 0777, 0600u);
    sqlite3_close(again.db);
}

// Where a store belongs: a link to a file outside the root, a dangling link out
// of it, a FIFO. Each opener must refuse it, without waiting on the FIFO, and
// leave the outside alone.
TEST(PrivateStoreTest, ALinkOrFifoWhereAStoreBelongsIsRefused)
{
    struct Opener {
        const char *name;
        const char *file;
        std::function<bool()> open; // true when it opened
    };
    const Opener openers[] = {
        {"helper", "planted.db",
         [] {
             sql::PrivateStore store = sql::OpenPrivateStore(platform::fs::DeviceRoot() + "/planted.db");
             sqlite3_close(store.db);
             return store.db != nullptr;
         }},
        {"contact store", "contacts.db",
         [] {
             std::string error;
             return pim::ContactStore::Open(error) != nullptr;
         }},
        {"message store", "messages.db",
         [] {
             std::string error;
             sqlite3 *db = pim::messagedb::Open(error);
             sqlite3_close(db);
             return db != nullptr;
         }},
        {"registry", "registry.db",
         [] {
             return platform::registry::Registry(platform::fs::DeviceRoot()).IsOpen();
         }},
        {"CE volume made", "made.vol",
         [] {
             std::uint32_t error = 0;
             return platform::cedb::CeVolume::Create(u"\\made.vol", error) != nullptr;
         }},
        {"CE volume mounted", "mounted.vol",
         [] {
             std::uint32_t error = 0;
             return platform::cedb::CeVolume::Mount(u"\\mounted.vol", error) != nullptr;
         }},
        {"change watch", "watched.db",
         [] {
             return pim::ChangeWatch(platform::fs::DeviceRoot() + "/watched.db", "watch", [](sqlite3 *) {}).IsReady();
         }},
        {"call log", "calllog.db",
         [] {
             pim::HCALLLOG log = nullptr;
             const bool opened = pim::PhoneOpenCallLog(&log) == pim::S_OK;
             if (opened)
                 pim::PhoneCloseCallLog(log);
             return opened;
         }},
    };
    for (const Opener &opener : openers) {
        for (testsupport::Plant plant :
             {testsupport::Plant::LinkToFile, testsupport::Plant::DanglingLink, testsupport::Plant::Fifo}) {
            SCOPED_TRACE(std::string(opener.name) + ", " + testsupport::PlantName(plant));
            const testsupport::TempDeviceRoot device;
            const std::string outside = device.HostPath("../outside.db");
            EXPECT_FALSE(testsupport::PlantAndOpen(plant, device.HostPath(opener.file), outside, opener.open));
        }
    }
}

// A folder on the way that is a link out of the root: the store is not made at the
// link's target.
TEST(PrivateStoreTest, AStoreBehindALinkedFolderIsRefused)
{
    const testsupport::TempDeviceRoot device;
    const std::string outside = device.HostPath("../outside-folder");
    std::filesystem::create_directory(outside);
    ASSERT_EQ(::symlink(outside.c_str(), device.HostPath("linked").c_str()), 0);

    sql::PrivateStore store = sql::OpenPrivateStore(device.HostPath("linked/planted.db"));
    sqlite3_close(store.db);
    EXPECT_EQ(store.db, nullptr);
    EXPECT_FALSE(std::filesystem::exists(outside + "/planted.db")) << "a store was made outside the root";
    std::filesystem::remove_all(outside);
}

} // namespace
