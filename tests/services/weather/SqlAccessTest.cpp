/*
 * Checks the thin C++ layer over SQLite: connections, commands, readers and transactions. The
 * fixture opens a database file and fills a three-row table afresh for each test, and the tests
 * then look at when a statement resets, when a transaction rolls back and which error text a
 * failure carries.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "services/weather/sqlite3x/command.h"
#include "services/weather/sqlite3x/connection.h"
#include "services/weather/sqlite3x/database_error.h"
#include "services/weather/sqlite3x/reader.h"
#include "services/weather/sqlite3x/transaction.h"
#include "tests/support/NetTestProgram.h"

// Runs during static initialisation, before the tests start. googletest takes ownership of the
// environment, so nothing here deletes it.
static auto *const g_program = ::testing::AddGlobalTestEnvironment(new testsupport::NetTestProgram);

namespace {

using Bstrlib::BString;

class SqlAccessTest : public ::testing::Test {
protected:
    SqlAccessTest()
    {
        db.open(u"\\sql-access-test.db");
        // The file outlasts a test, so the table of the test before has to go first; otherwise the
        // create statement would fail.
        db.executenonquery(u"drop table if exists t;");
        db.executenonquery(u"create table t(id INTEGER, name TEXT);");
        db.executenonquery(u"insert into t values(1, 'one'), (2, NULL), (3, 'three');");
    }

    std::int64_t Count()
    {
        sqlite3x::command count(db, u"select count(*) from t;");
        return *count.executeint64();
    }

    sqlite3x::connection db;
};

TEST_F(SqlAccessTest, ReadersShareTheirStatementWhichResetsWhenTheLastCloses)
{
    sqlite3x::command select(db, BString(u"select id, name from t order by id;"));
    sqlite3x::reader first = select.executereader();
    ASSERT_TRUE(first.read());
    EXPECT_EQ(first.getint64(0), 1);
    // A second reader of the same command starts no new query. It steps the shared statement on,
    // so it lands on row 2, and closing the first reader leaves it where it is.
    sqlite3x::reader second = select.executereader();
    ASSERT_TRUE(second.read()); // the same statement, one step on
    EXPECT_EQ(second.getint(0), 2);
    EXPECT_EQ(second.getstring16(1), u""); // NULL reads as empty
    first.close();
    ASSERT_TRUE(second.read());
    EXPECT_EQ(second.getstring16(1), u"three");
    second.close();
    // Reset: it runs from the start again.
    sqlite3x::reader again = select.executereader();
    ASSERT_TRUE(again.read());
    EXPECT_EQ(again.getint(0), 1);
    // The query has two columns, 0 and 1, so index 2 is refused.
    EXPECT_THROW(again.getint(2), std::out_of_range);
    again.close();
    EXPECT_THROW(again.read(), sqlite3x::database_error);

    // A statement with rows run as a non-query reads one row and resets.
    select.executenonquery();
    // The value 1 comes from the first row, which shows that the non-query run did not leave the
    // statement standing on a later one.
    EXPECT_EQ(*select.executeint64(), 1);
}

// The guard is destroyed while the exception unwinds, before the handler runs, so the insert is
// undone and the count is still 3. With commit the same insert stays and the count is 4.
TEST_F(SqlAccessTest, AnExceptionBeforeCommitRollsBack)
{
    try {
        sqlite3x::transaction guard(db);
        db.executenonquery(u"insert into t values(4, 'four');");
        throw std::runtime_error("the block fails");
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "the block fails");
    }
    EXPECT_EQ(Count(), 3);
    {
        sqlite3x::transaction guard(db);
        db.executenonquery(u"insert into t values(4, 'four');");
        guard.commit();
    }
    EXPECT_EQ(Count(), 4);
}

TEST_F(SqlAccessTest, FailuresCarrySqlitesMessageOrTheLayersOwn)
{
    try {
        sqlite3x::command broken(db, u"select x from nowhere;");
        FAIL() << "prepared";
    } catch (const sqlite3x::database_error &e) {
        EXPECT_NE(std::string(e.what()).find("nowhere"), std::string::npos) << e.what();
    }
    sqlite3x::connection closed;
    try {
        closed.executenonquery(u"select 1;");
        FAIL() << "ran";
    } catch (const sqlite3x::database_error &e) {
        EXPECT_STREQ(e.what(), "database is not open");
    }
    try {
        closed.open(u"\\No Such Folder\\x.db", platform::sql::OpenMode::ReadOnly);
        FAIL() << "opened";
    } catch (const sqlite3x::database_error &e) {
        EXPECT_STREQ(e.what(), "unable to open database");
    }
    // Integers are bound as 64 bits: a large id is not cut to 32.
    sqlite3x::command insert(db, u"insert into t values(?, ?);");
    insert.bind(1, std::int64_t(1) << 40);
    // The quote needs no escaping, because a bound value is not part of the SQL text.
    insert.bind(2, BString(u"it's quoted"));
    insert.executenonquery();
    sqlite3x::command find(db, u"select name from t where id = ?;");
    find.bind(1, std::int64_t(1) << 40);
    sqlite3x::reader row = find.executereader();
    ASSERT_TRUE(row.read());
    EXPECT_EQ(row.getstring16(0), u"it's quoted");
}

} // namespace
