/*
 * Checks a response's header lines one at a time for form and size, keeping only flags and counts,
 * not the text. Add is the way in: a status line starts a block, field lines are counted against
 * the limits, and an empty line ends it. A broken block stays refused until another status line
 * arrives. A separate table ties query numbers to field names.
 */
#include "platform/net/ResponseHeaderBlock.h"

#include "platform/net/InternetTypes.h"

namespace platform::net {
namespace {

// "HTTP/1.1 200 OK", with a code from 100 to 599.
bool IsStatusLine(std::string_view line)
{
    if (line.size() < 12 || line.substr(0, 5) != "HTTP/")
        return false;
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space + 4 > line.size())
        return false;
    for (std::size_t i = space + 1; i < space + 4; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return false;
    }
    // The reason phrase may be missing, but the code must stand alone: "HTTP/1.1 200" passes,
    // "HTTP/1.1 2000" does not.
    if (space + 4 < line.size() && line[space + 4] != ' ')
        return false;
    return line[space + 1] >= '1' && line[space + 1] <= '5';
}

bool IsToken(std::string_view name)
{
    if (name.empty())
        return false;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Blanks, controls and non-ASCII bytes fail, so "Name : x" is refused for the blank before
        // its colon.
        if (u <= 32 || u >= 127 || c == ':')
            return false;
    }
    return true;
}

} // namespace

const std::array<std::pair<std::uint32_t, std::string_view>, 8> &ResponseHeaderBlock::Fields()
{
    static constexpr std::array<std::pair<std::uint32_t, std::string_view>, 8> fields{{
        {HTTP_QUERY_CONTENT_TYPE, "Content-Type"},
        {HTTP_QUERY_CONTENT_DESCRIPTION, "Content-Description"},
        {HTTP_QUERY_CONTENT_LENGTH, "Content-Length"},
        {HTTP_QUERY_LAST_MODIFIED, "Last-Modified"},
        {HTTP_QUERY_CONTENT_ENCODING, "Content-Encoding"},
        {HTTP_QUERY_SET_COOKIE, "Set-Cookie"},
        {HTTP_QUERY_CONTENT_RANGE, "Content-Range"},
        {HTTP_QUERY_ETAG, "ETag"},
    }};
    return fields;
}

std::string_view ResponseHeaderBlock::FieldName(std::uint32_t level)
{
    for (const auto &[known, name] : Fields()) {
        if (known == level)
            return name;
    }
    return {};
}

void ResponseHeaderBlock::Clear()
{
    m_status = false;
    m_complete = false;
    m_refused = false;
    m_bytes = 0;
    m_fields = 0;
}

ResponseHeaderBlock::Line ResponseHeaderBlock::Refuse()
{
    m_refused = true;
    return Line::Refused;
}

ResponseHeaderBlock::Line ResponseHeaderBlock::Add(std::string_view line)
{
    if (line.size() > kMaxLineBytes)
        return Refuse();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);

    // Tested before the flags below, since a status line is the one thing that revives a refused
    // or completed block.
    if (IsStatusLine(line)) {
        Clear();
        m_status = true;
        m_bytes = line.size();
        return Line::More;
    }
    if (m_refused || !m_status || m_complete)
        return Refuse();
    if (line.empty()) {
        m_complete = true;
        return Line::End;
    }
    // Line ends are already cut off and not counted. Folded lines add to the bytes but not to the
    // field count.
    m_bytes += line.size();
    if (m_bytes > kMaxBlockBytes)
        return Refuse();
    if (line.front() == ' ' || line.front() == '\t') {
        // A folded continuation of the field before it.
        return m_fields == 0 ? Refuse() : Line::More;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon)) || m_fields >= kMaxFields)
        return Refuse();
    ++m_fields;
    return Line::More;
}

} // namespace platform::net
