#pragma once
// What the database-fed fuzz targets share: an input turned into an SQLite file
// of tables whose columns and values it chooses, so that inputs reach the
// readers' handling of rows (types a column was not meant to hold, columns a
// table lacks or has beyond its schema) instead of SQLite's checks of the file.
//
// An input is
//   [shape of table 0] [shape of table 1] ... then rows: [table] [value]...
// A shape byte of 0 keeps the table's own schema; n > 0 makes it with the first
// n column names of its schema (one extra past it), without types; the largest
// shape leaves the table out. Each
// value is [kind] [payload]: a 64-bit number, a small number, a UTF-16 text, a
// NULL, a blob, a real, or a time near now.
#include "platform/sql/Sqlite16.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace fuzztables {

namespace sql = platform::sql;

struct Table {
    std::u16string name;
    std::u16string schema;               // the reader's own CREATE TABLE
    std::vector<std::u16string> columns; // its column names in order
};

class Input {
public:
    Input(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_at >= m_size; }
    std::uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    std::uint64_t Word()
    {
        std::uint64_t value = 0;
        for (int i = 0; i < 8; ++i)
            value |= std::uint64_t(Byte()) << (8 * i);
        return value;
    }
    std::string_view Bytes(std::size_t count)
    {
        count = std::min(count, m_size - m_at);
        const std::string_view bytes(reinterpret_cast<const char *>(m_data + m_at), count);
        m_at += count;
        return bytes;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// Runs one statement; false when it does not prepare or run.
inline bool Run(sql::Database *db, const std::u16string &text)
{
    sql::Statement *statement = nullptr;
    if (sql::Prepare16(db, text.c_str(), -1, &statement) != sql::SQLITE_OK || !statement)
        return false;
    int result = sql::Step(statement);
    while (result == sql::SQLITE_ROW)
        result = sql::Step(statement);
    sql::Finalize(statement);
    return result == sql::SQLITE_DONE;
}

// One value of a row as SQL: literals for what cannot be bound (NULL, blobs,
// reals), parameters for texts and numbers.
class Row {
public:
    void Add(Input &input, std::int64_t now)
    {
        const std::uint8_t kind = input.Byte() % 7;
        const int parameter = static_cast<int>(m_texts.size() + m_numbers.size() + 1);
        switch (kind) {
        case 0:
            Number(parameter, static_cast<std::int64_t>(input.Word()));
            break;
        case 1:
            Number(parameter, static_cast<std::int8_t>(input.Byte()));
            break;
        case 2: {
            const std::string_view bytes = input.Bytes(input.Byte());
            std::u16string text(bytes.size() / 2, u'\0');
            std::memcpy(text.data(), bytes.data(), text.size() * 2);
            Text(parameter, text);
            break;
        }
        case 3:
            m_values.push_back(u"NULL");
            break;
        case 4: {
            std::u16string blob = u"X'";
            for (unsigned char c : input.Bytes(input.Byte())) {
                static const char16_t kHex[] = u"0123456789ABCDEF";
                blob += kHex[c >> 4];
                blob += kHex[c & 15];
            }
            m_values.push_back(blob + u"'");
            break;
        }
        case 5: {
            const std::uint64_t bits = input.Word();
            double value = 0;
            std::memcpy(&value, &bits, sizeof value);
            if (!std::isfinite(value)) {
                m_values.push_back(u"NULL");
                break;
            }
            char text[40];
            std::snprintf(text, sizeof text, "%.17g", value);
            m_values.push_back(std::u16string(text, text + std::strlen(text)));
            break;
        }
        default:
            // A file time up to about 11 days before now (the caches keep five).
            Number(parameter, now - static_cast<std::int64_t>(input.Byte()) * 36'000'000'000LL);
            break;
        }
    }

    // Inserts the row through `prepared`, which keeps each statement text's
    // compiled form for the rows after it (most rows of a table read alike).
    bool Insert(sql::Database *db, const std::u16string &table,
                std::map<std::u16string, sql::Statement *> &prepared) const
    {
        std::u16string text = u"INSERT INTO " + table + u" VALUES(";
        for (std::size_t i = 0; i < m_values.size(); ++i)
            text += (i ? u"," : u"") + m_values[i];
        text += u")";
        sql::Statement *&statement = prepared[text];
        if (statement)
            sql::Reset(statement);
        else if (sql::Prepare16(db, text.c_str(), -1, &statement) != sql::SQLITE_OK || !statement)
            return false;
        for (const auto &[index, value] : m_texts)
            sql::BindText16(statement, index, value.data(), static_cast<int>(value.size() * 2));
        for (const auto &[index, value] : m_numbers)
            sql::BindInt64(statement, index, value);
        return sql::Step(statement) == sql::SQLITE_DONE;
    }

    std::size_t Size() const { return m_values.size(); }

private:
    void Number(int parameter, std::int64_t value)
    {
        m_numbers.emplace_back(parameter, value);
        m_values.push_back(u"?" + Digits(parameter));
    }
    void Text(int parameter, std::u16string text)
    {
        m_texts.emplace_back(parameter, std::move(text));
        m_values.push_back(u"?" + Digits(parameter));
    }
    static std::u16string Digits(int value)
    {
        const std::string text = std::to_string(value);
        return std::u16string(text.begin(), text.end());
    }

    std::vector<std::u16string> m_values;
    std::vector<std::pair<int, std::u16string>> m_texts;
    std::vector<std::pair<int, std::int64_t>> m_numbers;
};

// Makes the tables the input shapes at cePath (an existing file is replaced) and
// fills them with its rows, at most maxRows of them.
inline bool Build(const std::u16string &cePath, const std::vector<Table> &tables, Input &input, std::int64_t now,
                  int maxRows)
{
    sql::Database *db = nullptr;
    if (sql::Open16(cePath, &db) != sql::SQLITE_OK) {
        sql::Close(db);
        return false;
    }
    Run(db, u"PRAGMA journal_mode=OFF");
    Run(db, u"PRAGMA synchronous=OFF");
    Run(db, u"BEGIN");
    std::vector<std::size_t> widths;
    for (const Table &table : tables) {
        const std::size_t shape = input.Byte() % (table.columns.size() + 3);
        if (shape == table.columns.size() + 2) {
            // Left out: rows for it are refused.
            widths.push_back(0);
            continue;
        }
        if (shape == 0) {
            Run(db, table.schema);
            widths.push_back(table.columns.size());
            continue;
        }
        std::u16string create = u"CREATE TABLE " + table.name + u"(";
        for (std::size_t i = 0; i < shape; ++i) {
            const std::string extra = "extra" + std::to_string(i);
            create += (i ? u"," : u"") +
                      (i < table.columns.size() ? table.columns[i] : std::u16string(extra.begin(), extra.end()));
        }
        Run(db, create + u")");
        widths.push_back(shape);
    }
    std::map<std::u16string, sql::Statement *> prepared;
    for (int rows = 0; rows < maxRows && !input.Empty(); ++rows) {
        const std::size_t which = input.Byte() % tables.size();
        if (widths[which] == 0)
            continue;
        Row row;
        for (std::size_t i = 0; i < widths[which]; ++i)
            row.Add(input, now);
        row.Insert(db, tables[which].name, prepared);
    }
    for (const auto &[text, statement] : prepared)
        sql::Finalize(statement);
    Run(db, u"COMMIT");
    sql::Close(db);
    return true;
}

} // namespace fuzztables
