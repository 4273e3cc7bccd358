#pragma once
// A prepared SQLite statement over a connection the caller keeps, finalised with
// the object. Every value is bound as a parameter, never spliced into SQL text.
//
// Failures are reported one way, the prepare's included: the statement keeps the
// first failure (Failed, with SQLite's result code and message, taken when it
// happened, before another call on the connection replaces them). A statement
// that could not be prepared tests false and stays failed; binding, stepping or
// reading it does nothing (no row, Run false, empty values), so a caller may bind
// and step first and check once. A failed bind or step is kept until Reset.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::sql {

enum class ColumnType { Integer, Float, Text, Blob, Null };

class PreparedStatement {
public:
    // sql is one statement (anything after its end is ignored); text that holds
    // none (empty, or only a comment) fails as SQLite's misuse.
    PreparedStatement(sqlite3 *db, std::string_view sql);
    ~PreparedStatement();
    PreparedStatement(PreparedStatement &&other) noexcept;
    PreparedStatement &operator=(PreparedStatement &&other) noexcept;
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;

    // False when the prepare failed.
    explicit operator bool() const { return m_stmt != nullptr; }
    bool Failed() const { return m_errorCode != 0; }
    // SQLite's result code of the failure (0 for none) and its message.
    int ErrorCode() const { return m_errorCode; }
    const std::string &ErrorMessage() const { return m_errorMessage; }

    // Parameters count from 1; texts and blobs are copied.
    PreparedStatement &Bind(int index, std::int64_t value);
    PreparedStatement &Bind(int index, std::string_view utf8);
    PreparedStatement &Bind(int index, std::u16string_view text);
    // An empty blob stays a blob (not NULL).
    PreparedStatement &BindBlob(int index, const void *data, std::size_t size);
    PreparedStatement &BindNull(int index);

    // True while a row is available; false when done or failed.
    bool Step();
    // Steps once (a row it gives is not read) and resets: true unless it failed.
    bool Run();
    // Ready to run again: bindings cleared, a failed bind or step forgotten (a
    // failed prepare is not).
    void Reset();

    // The current row's columns, counted from 0. Texts and blobs stay valid until
    // the next step or reset.
    ColumnType Type(int column) const;
    bool IsNull(int column) const { return Type(column) == ColumnType::Null; }
    std::int64_t Int(int column) const;
    std::string_view Utf8(int column) const;
    std::u16string_view Text(int column) const;
    std::string_view Blob(int column) const;

private:
    // Keeps the first failure; false when code is a failure.
    bool Check(int code);
    void Fail(int code);

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
    int m_errorCode = 0;
    std::string m_errorMessage;
    bool m_prepareFailed = false;
};

} // namespace platform::sql
