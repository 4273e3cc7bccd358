// The one statement wrapper of the layer: a failed prepare, bind or step is kept
// with SQLite's own code and message, and a failed statement never runs.
#include "platform/sql/PreparedStatement.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

namespace {

using platform::sql::ColumnType;
using platform::sql::PreparedStatement;

// Gives each test its own in-memory database, which lasts as long as the connection. The
// statements are locals of the test bodies and so are gone before TearDown; sqlite3_close would
// refuse with SQLITE_BUSY while one was still open.
class PreparedStatementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        // Column v has no declared type, so SQLite converts nothing on insert and a value keeps
        // the type it was bound with.
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(k INTEGER PRIMARY KEY, v)", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    void TearDown() override { sqlite3_close(db); }

    sqlite3 *db = nullptr;
};

// A text that cannot become a statement, with the code and message part the wrapper must report
// for it.
struct FailedPrepare {
    const char *name;
    const char *sql;
    int code;
    const char *message; // a part of SQLite's message
};

TEST_F(PreparedStatementTest, AFailedPrepareIsKeptWithSQLitesCodeAndMessageAndNeverRuns)
{
    // SQLite itself accepts the last two texts and hands back a null statement. The wrapper must
    // turn that into a failure, here SQLITE_MISUSE.
    const FailedPrepare cases[] = {
        {"bad SQL", "SELEC k FROM t", SQLITE_ERROR, "syntax error"},
        {"missing table", "SELECT k FROM nowhere", SQLITE_ERROR, "no such table: nowhere"},
        {"missing column", "SELECT missing FROM t", SQLITE_ERROR, "no such column: missing"},
        {"no statement", "-- nothing but a comment", SQLITE_MISUSE, "no statement"},
        {"empty text", "", SQLITE_MISUSE, "no statement"},
    };
    for (const FailedPrepare &c : cases) {
        SCOPED_TRACE(c.name);
        PreparedStatement s(db, c.sql);
        EXPECT_FALSE(s);
        EXPECT_TRUE(s.Failed());
        EXPECT_EQ(s.ErrorCode(), c.code);
        EXPECT_NE(s.ErrorMessage().find(c.message), std::string::npos) << s.ErrorMessage();
        // Another call on the connection replaces its message, not the statement's.
        ASSERT_EQ(sqlite3_exec(db, "SELECT 1", nullptr, nullptr, nullptr), SQLITE_OK);
        const std::string message = s.ErrorMessage();
        // Binding to a statement that was never prepared would be an error of its own; it must not
        // replace the first one, as the code and message compared below show.
        s.Bind(1, std::int64_t(1)).Bind(2, std::string_view("x")).BindNull(3);
        EXPECT_FALSE(s.Step());
        EXPECT_FALSE(s.Run());
        s.Reset();
        EXPECT_TRUE(s.Failed()) << "a reset forgets no failed prepare";
        EXPECT_EQ(s.ErrorCode(), c.code);
        EXPECT_EQ(s.ErrorMessage(), message);
        // Column reads on a failed statement give null, zero or empty values, so callers need no
        // check before each read.
        EXPECT_EQ(s.Int(0), 0);
        EXPECT_EQ(s.Type(0), ColumnType::Null);
        EXPECT_TRUE(s.Utf8(0).empty());
        EXPECT_TRUE(s.Text(0).empty());
        EXPECT_TRUE(s.Blob(0).empty());
    }
}

// A failed bind or step is kept the same way until a reset, and the statement
// runs again after it.
TEST_F(PreparedStatementTest, AFailedBindOrStepIsKeptUntilReset)
{
    PreparedStatement insert(db, "INSERT INTO t(k, v) VALUES(?1, ?2)");
    ASSERT_TRUE(insert);

    // The statement has two parameters, so index 3 is out of range. The valid bind that follows
    // does not clear this error, and Run reports it instead of inserting.
    insert.Bind(3, std::int64_t(7));
    EXPECT_EQ(insert.ErrorCode(), SQLITE_RANGE);
    EXPECT_FALSE(insert.Bind(1, std::int64_t(1)).Run()) << "a failed bind stops the step";
    EXPECT_FALSE(insert.Failed()) << "Run resets";

    ASSERT_TRUE(insert.Bind(1, std::int64_t(1)).Run());
    // Key 1 is already taken. Step is used here because Run would reset and so drop the error
    // before it could be read.
    EXPECT_FALSE(insert.Bind(1, std::int64_t(1)).Step());
    // The low byte is the primary code, whether or not extended codes are on: 1555, a primary key
    // conflict, masks to 19, SQLITE_CONSTRAINT.
    EXPECT_EQ(insert.ErrorCode() & 0xff, SQLITE_CONSTRAINT);
    EXPECT_NE(insert.ErrorMessage().find("UNIQUE"), std::string::npos) << insert.ErrorMessage();
    EXPECT_FALSE(insert.Step()) << "a failed statement is not stepped again before a reset";
    insert.Reset();
    EXPECT_FALSE(insert.Failed());
    EXPECT_TRUE(insert.ErrorMessage().empty());
    EXPECT_TRUE(insert.Bind(1, std::int64_t(2)).Run());

    PreparedStatement count(db, "SELECT count(*) FROM t");
    ASSERT_TRUE(count.Step());
    // Only keys 1 and 2 went in; the two refused inserts added no row.
    EXPECT_EQ(count.Int(0), 2);
}

// A value to bind, the column type it must come back as, and a check of the value read.
struct RoundTrip {
    const char *name;
    std::function<void(PreparedStatement &)> bind;
    ColumnType type;
    std::function<void(const PreparedStatement &)> check;
};

TEST_F(PreparedStatementTest, ValuesComeBackAsBound)
{
    const std::u16string wide = u"caf\u00e9 \U0001F600";
    // The values sit at the edges: an integer beyond 32 bits, a character that takes two UTF-16
    // units, a blob with a zero inside. Empty text and an empty blob come with a null pointer,
    // which SQLite would bind as null, yet they must keep their own types.
    const RoundTrip cases[] = {
        {"integer", [](PreparedStatement &s) { s.Bind(1, std::int64_t(-5000000000)); }, ColumnType::Integer,
         [](const PreparedStatement &s) { EXPECT_EQ(s.Int(0), -5000000000); }},
        {"UTF-8 text", [](PreparedStatement &s) { s.Bind(1, std::string_view("caf\xc3\xa9")); }, ColumnType::Text,
         [&](const PreparedStatement &s) {
             EXPECT_EQ(s.Utf8(0), "caf\xc3\xa9");
             EXPECT_EQ(s.Text(0), u"caf\u00e9");
         }},
        {"UTF-16 text", [&](PreparedStatement &s) { s.Bind(1, std::u16string_view(wide)); }, ColumnType::Text,
         [&](const PreparedStatement &s) { EXPECT_EQ(s.Text(0), wide); }},
        {"empty text", [](PreparedStatement &s) { s.Bind(1, std::u16string_view()); }, ColumnType::Text,
         [](const PreparedStatement &s) { EXPECT_TRUE(s.Text(0).empty()); }},
        {"blob with a zero", [](PreparedStatement &s) { s.BindBlob(1, "a\0b", 3); }, ColumnType::Blob,
         [](const PreparedStatement &s) { EXPECT_EQ(s.Blob(0), std::string_view("a\0b", 3)); }},
        {"empty blob", [](PreparedStatement &s) { s.BindBlob(1, nullptr, 0); }, ColumnType::Blob,
         [](const PreparedStatement &s) { EXPECT_TRUE(s.Blob(0).empty()); }},
        {"null", [](PreparedStatement &s) { s.BindNull(1); }, ColumnType::Null,
         [](const PreparedStatement &s) { EXPECT_TRUE(s.IsNull(0)); }},
    };
    // Both statements are prepared once and reused for each case. The insert names no key, so
    // SQLite assigns one, and the read finds the row through sqlite3_last_insert_rowid.
    PreparedStatement insert(db, "INSERT INTO t(v) VALUES(?1)");
    PreparedStatement read(db, "SELECT v FROM t WHERE k = ?1");
    for (const RoundTrip &c : cases) {
        SCOPED_TRACE(c.name);
        c.bind(insert);
        ASSERT_TRUE(insert.Run()) << insert.ErrorMessage();
        ASSERT_TRUE(read.Bind(1, std::int64_t(sqlite3_last_insert_rowid(db))).Step()) << read.ErrorMessage();
        EXPECT_EQ(read.Type(0), c.type);
        c.check(read);
        // False from Step means either no more rows or an error; only Failed tells them apart.
        EXPECT_FALSE(read.Step());
        EXPECT_FALSE(read.Failed());
        // SQLite refuses a bind on a statement that was stepped and not reset, so the next case
        // depends on this.
        read.Reset();
    }
}

TEST_F(PreparedStatementTest, AMovedStatementKeepsItsQueryAndItsFailure)
{
    PreparedStatement moved(db, "SELECT 42");
    PreparedStatement into = std::move(moved);
    ASSERT_TRUE(into.Step());
    EXPECT_EQ(into.Int(0), 42);

    PreparedStatement failed(db, "SELECT * FROM nowhere");
    // The target still holds a live statement standing on its row; the assignment must replace
    // that with the failure and its message.
    into = std::move(failed);
    EXPECT_FALSE(into);
    EXPECT_NE(into.ErrorMessage().find("nowhere"), std::string::npos);
}

} // namespace
