// A volume's kept statements: each text prepared once and lent for one use, reset
// when the loan ends, and a statement of its own for a text already lent, one that
// failed to prepare or one past the limit.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "platform/cedb/CeStatements.h"

namespace {

using platform::cedb::CeStatements;

class CeStatementsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SQLITE_OK, sqlite3_open(":memory:", &db));
        ASSERT_EQ(SQLITE_OK,
                  sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES (1), (2), (3)", nullptr, nullptr, nullptr));
    }
    void TearDown() override
    {
        statements.reset();
        sqlite3_close(db);
    }

    static std::vector<std::int64_t> Rest(platform::sql::PreparedStatement &stmt)
    {
        std::vector<std::int64_t> values;
        while (stmt.Step())
            values.push_back(stmt.Int(0));
        return values;
    }

    sqlite3 *db = nullptr;
    std::unique_ptr<CeStatements> statements;
};

TEST_F(CeStatementsTest, ATextIsKeptAndEachLoanStartsAfresh)
{
    statements = std::make_unique<CeStatements>(db);
    const char *const sql = "SELECT x FROM t WHERE x >= ? ORDER BY x";
    {
        const CeStatements::Loan first = statements->Lend(sql);
        ASSERT_TRUE(*first);
        first->Bind(1, std::int64_t(2));
        ASSERT_TRUE(first->Step());
        EXPECT_EQ(2, first->Int(0));
        // Lent meanwhile: a statement of its own, from the first row.
        const CeStatements::Loan second = statements->Lend(sql);
        second->Bind(1, std::int64_t(1));
        EXPECT_EQ((std::vector<std::int64_t>{1, 2, 3}), Rest(*second));
        EXPECT_EQ((std::vector<std::int64_t>{3}), Rest(*first));
    }
    EXPECT_EQ(1u, statements->KeptCount());
    // Left part-way and with a binding: the next loan is reset and unbound.
    {
        const CeStatements::Loan loan = statements->Lend(sql);
        loan->Bind(1, std::int64_t(3));
        ASSERT_TRUE(loan->Step());
    }
    const CeStatements::Loan again = statements->Lend(sql);
    EXPECT_TRUE(Rest(*again).empty()) << "x >= NULL holds for no row";
    again->Reset();
    again->Bind(1, std::int64_t(2));
    EXPECT_EQ((std::vector<std::int64_t>{2, 3}), Rest(*again));
    EXPECT_EQ(1u, statements->KeptCount());
}

TEST_F(CeStatementsTest, AFailedPrepareIsNotKeptAndTextsPastTheLimitStillRun)
{
    statements = std::make_unique<CeStatements>(db);
    const char *const later = "SELECT y FROM later";
    EXPECT_FALSE(*statements->Lend(later));
    ASSERT_EQ(SQLITE_OK,
              sqlite3_exec(db, "CREATE TABLE later(y); INSERT INTO later VALUES (7)", nullptr, nullptr, nullptr));
    {
        const CeStatements::Loan loan = statements->Lend(later);
        ASSERT_TRUE(*loan) << "the text is prepared again once it can be";
        EXPECT_EQ((std::vector<std::int64_t>{7}), Rest(*loan));
    }
    for (std::size_t n = 0; n < CeStatements::kMaxKept + 8; ++n) {
        const CeStatements::Loan loan = statements->Lend("SELECT " + std::to_string(n));
        EXPECT_EQ((std::vector<std::int64_t>{std::int64_t(n)}), Rest(*loan));
    }
    EXPECT_EQ(CeStatements::kMaxKept, statements->KeptCount());
}

} // namespace
