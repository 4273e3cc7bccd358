#include "platform/net/ResponseHeaderBlock.h"

#include "platform/net/InternetTypes.h"

namespace platform::net {
namespace {

constexpr std::string_view kSpace = " \t";

std::string_view Trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// "HTTP/1.1 200 OK" -> 200; 0 when the line is no status line.
int ParseStatusLine(std::string_view line)
{
    if (line.size() < 12 || line.substr(0, 5) != "HTTP/")
        return 0;
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || space + 4 > line.size())
        return 0;
    int code = 0;
    for (std::size_t i = space + 1; i < space + 4; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return 0;
        code = code * 10 + (line[i] - '0');
    }
    if (space + 4 < line.size() && line[space + 4] != ' ')
        return 0;
    return code >= 100 && code <= 599 ? code : 0;
}

bool IsToken(std::string_view name)
{
    if (name.empty())
        return false;
    for (char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 32 || u >= 127 || c == ':')
            return false;
    }
    return true;
}

// Appends the UTF-16 of valid UTF-8; false (out unspecified) at the first invalid sequence.
bool DecodeUtf8(std::string_view bytes, std::u16string &out)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        std::uint32_t code;
        std::size_t extra;
        if (lead < 0x80) {
            code = lead;
            extra = 0;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            code = lead & 0x1Fu;
            extra = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            code = lead & 0x0Fu;
            extra = 2;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            code = lead & 0x07u;
            extra = 3;
        } else {
            return false;
        }
        if (bytes.size() - i - 1 < extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))) ||
            (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))
            return false;
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
        i += extra + 1;
    }
    return true;
}

// UTF-8 when the bytes are valid UTF-8, else Latin-1: a server's header text may be either.
std::u16string Decode(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    if (DecodeUtf8(bytes, out))
        return out;
    out.clear();
    for (char c : bytes)
        out.push_back(char16_t(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

std::string_view ResponseHeaderBlock::FieldName(std::uint32_t level)
{
    switch (level) {
    case HTTP_QUERY_CONTENT_TYPE:
        return "Content-Type";
    case HTTP_QUERY_CONTENT_DESCRIPTION:
        return "Content-Description";
    case HTTP_QUERY_CONTENT_LENGTH:
        return "Content-Length";
    case HTTP_QUERY_LAST_MODIFIED:
        return "Last-Modified";
    case HTTP_QUERY_CONTENT_ENCODING:
        return "Content-Encoding";
    case HTTP_QUERY_SET_COOKIE:
        return "Set-Cookie";
    case HTTP_QUERY_CONTENT_RANGE:
        return "Content-Range";
    case HTTP_QUERY_ETAG:
        return "ETag";
    default:
        return {};
    }
}

void ResponseHeaderBlock::Clear()
{
    m_statusCode = 0;
    m_complete = false;
    m_refused = false;
    m_bytes = 0;
    m_fields.clear();
}

bool ResponseHeaderBlock::Refuse()
{
    m_refused = true;
    m_fields.clear();
    return false;
}

ResponseHeaderBlock::Line ResponseHeaderBlock::Add(std::string_view line)
{
    if (line.size() > kMaxLineBytes) {
        Refuse();
        return Line::Refused;
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);

    if (const int code = ParseStatusLine(line)) {
        Clear();
        m_statusCode = code;
        m_bytes = line.size();
        return Line::More;
    }
    if (m_refused || m_statusCode == 0 || m_complete) {
        Refuse();
        return Line::Refused;
    }
    if (line.empty()) {
        m_complete = true;
        return Line::End;
    }
    m_bytes += line.size();
    if (m_bytes > kMaxBlockBytes) {
        Refuse();
        return Line::Refused;
    }
    if (line.front() == ' ' || line.front() == '\t') {
        // A folded continuation of the field before it.
        if (m_fields.empty()) {
            Refuse();
            return Line::Refused;
        }
        const std::string_view more = Trim(line);
        if (!more.empty()) {
            m_fields.back().second += ' ';
            m_fields.back().second.append(more);
        }
        return Line::More;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || !IsToken(line.substr(0, colon)) || m_fields.size() >= kMaxFields) {
        Refuse();
        return Line::Refused;
    }
    m_fields.emplace_back(std::string(line.substr(0, colon)), std::string(Trim(line.substr(colon + 1))));
    return Line::More;
}

std::optional<std::string_view> ResponseHeaderBlock::Find(std::string_view name) const
{
    for (const auto &[field, value] : m_fields) {
        if (SameName(field, name))
            return std::string_view(value);
    }
    return std::nullopt;
}

std::optional<std::u16string> ResponseHeaderBlock::Query(std::uint32_t level) const
{
    if (m_refused || m_statusCode == 0)
        return std::nullopt;
    if (level == HTTP_QUERY_STATUS_CODE)
        return Decode(std::to_string(m_statusCode));
    const std::string_view name = FieldName(level);
    if (name.empty())
        return std::nullopt;
    const auto value = Find(name);
    if (!value)
        return std::nullopt;
    return Decode(*value);
}

} // namespace platform::net
