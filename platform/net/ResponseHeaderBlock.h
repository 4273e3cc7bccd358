#pragma once
// The header block of one HTTP response, fed line by line as it arrives from the
// server, and read back by the query levels of the HTTP interface. What a server
// sends is outside data: a block past its limits, a status line that is not one, or
// a header line before the status line is refused, never stored in part.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::net {

class ResponseHeaderBlock {
public:
    static constexpr std::size_t kMaxLineBytes = 8 * 1024;
    static constexpr std::size_t kMaxBlockBytes = 64 * 1024;
    static constexpr std::size_t kMaxFields = 200;

    enum class Line {
        More,    // stored; the block goes on
        End,     // the empty line that ends the block
        Refused, // the block is broken; it stays refused until a new status line
    };

    // One line with or without its line end. A status line ("HTTP/1.1 200 OK")
    // starts a new block and drops the previous one.
    Line Add(std::string_view line);
    void Clear();

    bool HasStatus() const noexcept { return m_statusCode != 0; }
    bool IsComplete() const noexcept { return m_complete; }
    bool IsRefused() const noexcept { return m_refused; }
    int StatusCode() const noexcept { return m_statusCode; }

    // The first field of that name (letter case ignored), as received.
    std::optional<std::string_view> Find(std::string_view name) const;
    // A query level of InternetTypes.h: the status code as decimal text, or the
    // first field of the level's name as UTF-16 (UTF-8 when it is valid, else
    // Latin-1). Nothing for an unknown level or a missing field.
    std::optional<std::u16string> Query(std::uint32_t level) const;

    // The field name a query level reads; empty for the status code and unknown levels.
    static std::string_view FieldName(std::uint32_t level);

private:
    bool Refuse();

    int m_statusCode = 0;
    bool m_complete = false;
    bool m_refused = false;
    std::size_t m_bytes = 0;
    std::vector<std::pair<std::string, std::string>> m_fields;
};

} // namespace platform::net
