// Each user of the statement wrapper meets a file whose tables lack what its
// statements name: the failed prepare reaches the caller as that caller's own
// error, never as a crash or a success.
#include "platform/cedb/CeTable.h"
#include "platform/cedb/CeVolume.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/pim/CallLog.h"
#include "platform/pim/ContactSchema.h"
#include "platform/pim/ContactStore.h"
#include "platform/pim/MessageDatabase.h"
#include "platform/registry/Database.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

namespace fs = platform::fs;
namespace pim = platform::pim;
namespace cedb = platform::cedb;

// One caller and the file that breaks it. The check runs after the file is in place and asserts
// the error that this caller reports. A fatal assertion inside it leaves only that check, and the
// loop goes on to the next case.
struct BrokenFile {
    const char *caller;
    const char *file; // in the device root
    const char *sql;  // makes the file with what its caller's statements miss
    std::function<void()> check;
};

// Any contact field but the two columns the broken store keeps.
int MissingContactField()
{
    // The search starts just past the object id and skips the one other column the store has, so
    // the field returned has no column there. With no such field it gives -1, which the caller's
    // ASSERT_GT stops on.
    for (int f = pim::kObjectIdField + 1; f < pim::FieldCount(); ++f)
        if (std::strcmp(pim::FieldColumn(f), "QxvFavorite") != 0)
            return f;
    return -1;
}

TEST(FailedPrepareCallersTest, EachCallerTurnsAFailedPrepareIntoItsOwnError)
{
    const BrokenFile cases[] = {
        {"registry", "registry.db", "CREATE TABLE keys(id INTEGER PRIMARY KEY, parent, name, fold);",
         [] {
             // The file has a keys table and nothing else, and that already makes opening fail.
             EXPECT_EQ(platform::registry::Database::Open(fs::DeviceRoot() + "/registry.db", nullptr), nullptr);
         }},
        {"property database volume", "broken.vol",
         "CREATE TABLE ce_databases(id INTEGER PRIMARY KEY, name TEXT, props TEXT);"
         "CREATE TABLE ce_records(oid INTEGER PRIMARY KEY, db INTEGER);"
         "CREATE TABLE ce_props(oid INTEGER, propid INTEGER, ival INTEGER, sval TEXT);",
         [] {
             std::uint32_t error = cedb::ERROR_SUCCESS;
             // Mounting succeeds, so the failure shows only in the calls below, each with its own
             // answer: false, invalid data, or null with file not found.
             auto volume = cedb::CeVolume::Mount(u"\\broken.vol", error);
             ASSERT_NE(volume, nullptr) << error;
             EXPECT_FALSE(volume->HasDatabase(u"songs"));
             EXPECT_EQ(volume->CreateDatabase(u"songs", {}, {}), cedb::ERROR_INVALID_DATA);
             EXPECT_EQ(volume->OpenDatabase(u"songs", nullptr, error), nullptr);
             EXPECT_EQ(error, cedb::ERROR_FILE_NOT_FOUND);
         }},
        {"call log", "calllog.db", "PRAGMA user_version=1;",
         [] {
             // The file carries a version number but no tables. The handle must stay null after
             // the failed open, and adding or deleting a record must report false.
             pim::HCALLLOG log = nullptr;
             EXPECT_EQ(pim::PhoneOpenCallLog(&log), pim::E_FAIL);
             EXPECT_EQ(log, nullptr);
             EXPECT_FALSE(pim::AddCallLogRecord(pim::CallLogRecord{}));
             EXPECT_FALSE(pim::DeleteCallLogRecord(0, 0));
         }},
        {"contact store", "contacts.db",
         "CREATE TABLE contacts(oid INTEGER PRIMARY KEY AUTOINCREMENT, \"QxvFavorite\");"
         "INSERT INTO contacts(oid) VALUES(1);",
         [] {
             std::string error;
             auto store = pim::ContactStore::Open(error);
             ASSERT_NE(store, nullptr) << error;
             const int field = MissingContactField();
             ASSERT_GT(field, 0);
             // Object id 1 names the row the setup inserted, so this save meets an existing
             // contact. Zero, below, asks for a new one, and must still be zero after the failure
             // so that the caller does not take it for a made contact.
             std::int32_t oid = 1;
             EXPECT_EQ(store->Save(oid, {{field, pim::PropertyValue::Integer(3)}}), pim::E_FAIL_);
             oid = 0;
             EXPECT_EQ(store->Save(oid, {{field, pim::PropertyValue::Integer(3)}}), pim::E_FAIL_);
             EXPECT_EQ(oid, 0) << "nothing made";
         }},
        {"message store", "messages.db", "CREATE TABLE messages(id INTEGER PRIMARY KEY, folder INTEGER);",
         [] {
             std::string error;
             sqlite3 *db = pim::messagedb::Open(error);
             ASSERT_NE(db, nullptr) << error;
             // Seven is a marker that no count here would give: sms still holding 7 shows that the
             // failed count left the output alone.
             std::uint32_t sms = 7, email = 7;
             EXPECT_FALSE(pim::messagedb::CountUnread(db, sms, email));
             EXPECT_EQ(sms, 7u);
             EXPECT_EQ(pim::messagedb::FolderOf(db, 1, pim::messagedb::FolderRole::Inbox), 0);
             sqlite3_close(db);
         }},
    };
    for (const BrokenFile &c : cases) {
        SCOPED_TRACE(c.caller);
        // Made inside the loop, so each case has its own root and meets no file of the case
        // before.
        const testsupport::TempDeviceRoot device;
        sqlite3 *db = nullptr;
        // Plain SQLite makes the file at the path the caller will open. It is closed before the
        // check, so the caller works through its own connection.
        ASSERT_EQ(sqlite3_open(device.HostPath(c.file).c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, c.sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        c.check();
    }
}

} // namespace
