#pragma once
// The header block of one HTTP response, checked line by line as it arrives from
// the server; the values themselves are read from libcurl (IResponseFields). What
// a server sends is outside data: a block past its limits, a status line that is
// not one, or a header line before the status line is refused whole.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace platform::net {

class ResponseHeaderBlock {
public:
    static constexpr std::size_t kMaxLineBytes = 8 * 1024;
    static constexpr std::size_t kMaxBlockBytes = 64 * 1024;
    static constexpr std::size_t kMaxFields = 200;

    enum class Line {
        More,    // taken; the block goes on
        End,     // the empty line that ends the block
        Refused, // the block is broken; it stays refused until a new status line
    };

    // One line with or without its line end. A status line ("HTTP/1.1 200 OK")
    // starts a new block.
    Line Add(std::string_view line);
    void Clear();

    bool HasStatus() const noexcept { return m_status; }
    bool IsComplete() const noexcept { return m_complete; }
    bool IsRefused() const noexcept { return m_refused; }

    // The query levels of InternetTypes.h that read a field, with the field's name.
    static const std::array<std::pair<std::uint32_t, std::string_view>, 8> &Fields();
    // The field name a query level reads; empty for the status code and unknown levels.
    static std::string_view FieldName(std::uint32_t level);

private:
    Line Refuse();

    bool m_status = false;
    bool m_complete = false;
    bool m_refused = false;
    std::size_t m_bytes = 0;
    std::size_t m_fields = 0;
};

} // namespace platform::net
