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
#include "tests/support/FifoRelease.h"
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

// A store that is only read is read in the format SQLite's own writers leave it in
// (the write-ahead one, with or without its "-wal" file beside it, as every store
// written here is) and at any size; what cannot be read is an error, at once.
TEST(PrivateStoreTest, AStoreReadOnlyIsReadInEitherFormatAndAtAnySize)
{
    const auto exec = [](const std::string &path, const char *sql) {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    struct Case {
        const char *what;
        std::function<void(const std::string &path)> make;
        const char *read; // the rows read, or "" when the store is refused
    };
    const Case cases[] = {
        {"the rollback journal's format",
         [&](auto &path) { exec(path, "create table t(v text); insert into t values('kept');"); }, "kept"},
        {"the write-ahead format, nothing beside it",
         [&](auto &path) {
             exec(path, "pragma journal_mode=wal; create table t(v text); insert into t values('kept');");
         },
         "kept"},
        // As a writer that was killed leaves it: a row only in the "-wal" file.
        {"the write-ahead format, a row still in its -wal",
         [&](auto &path) {
             const std::string writing = path + ".writing";
             exec(writing, "pragma journal_mode=wal; create table t(v text); insert into t values('kept');");
             sqlite3 *db = nullptr;
             ASSERT_EQ(sqlite3_open(writing.c_str(), &db), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(db, "pragma wal_autocheckpoint=0; insert into t values('late');", nullptr, nullptr,
                                    nullptr),
                       SQLITE_OK);
             std::filesystem::copy_file(writing, path);
             std::filesystem::copy_file(writing + "-wal", path + "-wal");
             sqlite3_close(db);
         },
         "kept,late"},
        {"larger than a gigabyte",
         [&](auto &path) {
             exec(path, "create table t(v text); insert into t values('kept');");
             std::filesystem::resize_file(path, (std::uintmax_t(1) << 30) + 4096);
         },
         "kept"},
        {"the write-ahead format, a FIFO where its -wal goes",
         [&](auto &path) {
             exec(path, "pragma journal_mode=wal; create table t(v text); insert into t values('kept');");
             ASSERT_EQ(::mkfifo((path + "-wal").c_str(), 0600), 0);
         },
         ""},
        {"not a store", [](auto &path) { std::ofstream(path, std::ios::binary) << std::string(4096, 'x'); }, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::TempDeviceRoot device;
        const std::string path = device.HostPath("read.db");
        c.make(path);
        ASSERT_FALSE(HasFatalFailure());
        std::string read, error;
        const bool inTime = testsupport::ReturnsWithoutWaitingOn(
            path + "-wal",
            [&] {
                sql::StoreOptions options;
                options.create = false;
                options.readOnly = true;
                sql::PrivateStore store = sql::OpenPrivateStore(path, options);
                std::string rows;
                sqlite3_stmt *statement = nullptr;
                if (store.db &&
                    sqlite3_prepare_v2(store.db, "select group_concat(v) from t", -1, &statement, nullptr) ==
                        SQLITE_OK &&
                    sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
                    rows = reinterpret_cast<const char *>(sqlite3_column_text(statement, 0));
                else
                    error = store.db ? sqlite3_errmsg(store.db) : store.error;
                sqlite3_finalize(statement);
                sqlite3_close(store.db);
                return rows;
            },
            read, 20);
        EXPECT_TRUE(inTime) << "the reader waited on a FIFO";
        EXPECT_EQ(read, c.read) << error;
        if (std::string(c.read).empty()) {
            EXPECT_FALSE(error.empty());
        }
        // Nothing was written beside the store.
        EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));
    }
}

} // namespace
