// A store file is made private before SQLite writes to it, and a link or FIFO
// planted where a store belongs is refused: nothing outside the device root is
// opened, made or has its mode changed, for the helper and for both stores that
// open through it.
#include "platform/pim/ContactStore.h"
#include "platform/pim/MessageDatabase.h"
#include "platform/sql/PrivateStore.h"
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
// of it, a FIFO. Each opener must refuse it and leave the outside alone.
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
    };
    enum class Plant { LinkToFile, DanglingLink, Fifo };
    for (const Opener &opener : openers) {
        for (Plant plant : {Plant::LinkToFile, Plant::DanglingLink, Plant::Fifo}) {
            SCOPED_TRACE(std::string(opener.name) + " / plant " + std::to_string(int(plant)));
            const testsupport::TempDeviceRoot device;
            const std::string place = device.HostPath(opener.file);
            const std::string outside = device.HostPath("../outside.db");
            if (plant == Plant::LinkToFile) {
                std::ofstream(outside) << "";
                ::chmod(outside.c_str(), 0644);
            }
            if (plant == Plant::Fifo)
                ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0);
            else
                ASSERT_EQ(::symlink(outside.c_str(), place.c_str()), 0);

            EXPECT_FALSE(opener.open());
            if (plant == Plant::LinkToFile) {
                EXPECT_EQ(ModeOf(outside) & 0777, 0644u) << "the outside file's mode was changed";
                EXPECT_EQ(std::filesystem::file_size(outside), 0u) << "SQLite wrote outside the root";
            } else if (plant == Plant::DanglingLink) {
                EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(outside)))
                    << "a file was made outside the root";
            }
            EXPECT_TRUE(plant == Plant::Fifo ? S_ISFIFO(ModeOf(place)) : S_ISLNK(ModeOf(place)))
                << "the planted entry was replaced";
            std::filesystem::remove(outside);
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
