#pragma once
// The statements of one volume's connection, each prepared at its first use and
// kept until the volume closes: a query runs again without being parsed and
// planned again. A statement is lent for one use and reset when the loan ends, so
// that between uses it holds no read of the file and a later run sees the writes
// made meanwhile. A text already on loan, one that failed to prepare, or one past
// the limit of kept texts gets a statement of its own for that loan.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/sql/PreparedStatement.h"

struct sqlite3;

namespace platform::cedb {

class CeStatements {
    struct Kept {
        sql::PreparedStatement statement;
        bool lent = false;
    };

public:
    // No more texts are kept than this: the tables' orders and values make a few.
    static constexpr std::size_t kMaxKept = 64;

    class Loan {
    public:
        ~Loan();
        Loan(const Loan &) = delete;
        Loan &operator=(const Loan &) = delete;
        sql::PreparedStatement &operator*() const { return *m_statement; }
        sql::PreparedStatement *operator->() const { return m_statement; }

    private:
        friend class CeStatements;
        explicit Loan(Kept &kept) : m_kept(&kept), m_statement(&kept.statement) { kept.lent = true; }
        explicit Loan(std::unique_ptr<sql::PreparedStatement> own) : m_own(std::move(own)), m_statement(m_own.get()) {}

        Kept *m_kept = nullptr;
        std::unique_ptr<sql::PreparedStatement> m_own;
        sql::PreparedStatement *m_statement;
    };

    explicit CeStatements(sqlite3 *db) : m_db(db) {}
    CeStatements(const CeStatements &) = delete;
    CeStatements &operator=(const CeStatements &) = delete;

    // The statement of sql, ready to bind; test it as a PreparedStatement.
    Loan Lend(std::string_view sql);
    // Finalises every kept statement (before the connection closes).
    void Clear() { m_kept.clear(); }
    std::size_t KeptCount() const { return m_kept.size(); }

private:
    // Looked up by a view of the text, with no copy of it.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    sqlite3 *m_db;
    std::unordered_map<std::string, std::unique_ptr<Kept>, TextHash, std::equal_to<>> m_kept;
};

} // namespace platform::cedb
