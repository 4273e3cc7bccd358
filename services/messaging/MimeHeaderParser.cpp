/*
 * Turns the raw bytes of a header block into stored headers, one byte at a time. Feed drives Step,
 * whose state lives in the object, so the input may be cut anywhere between calls. Step gathers a
 * name and a value, Store files them once the next line shows that the header is over, and the
 * empty line makes TakeContentType set the entity's type and subtype.
 */
#include "services/messaging/MimeHeaderParser.h"

#include "services/messaging/MimeEntity.h"

namespace Trelin::messaging {

namespace {

// The class starts m_state as the plain number 4, so BeforeFirst must keep that value.
enum State { Name = 0, Value = 1, LineStart = 7, AfterColon = 5, BeforeFirst = 4, AfterCr = 9 };

char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : char(c); }

void TrimSpaces(std::string &text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    // Cutting the tail first leaves the position in `first` valid for the second erase.
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
}

void TrimQuotes(std::string &text)
{
    const auto first = text.find_first_not_of('"');
    if (first == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(text.find_last_not_of('"') + 1);
    text.erase(0, first);
}

} // namespace

std::size_t MimeHeaderParser::Feed(const unsigned char *bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        // A -1 is passed over like a 0. The end may fall on the last byte, so a result equal to
        // count does not tell whether the headers are over; Complete does.
        if (Step(bytes[i]) == 1) {
            m_complete = true;
            return i + 1;
        }
    }
    return count;
}

std::int32_t MimeHeaderParser::Step(unsigned char byte)
{
    const bool blank = byte == ' ' || byte == '\t';
    switch (m_state) {
    case BeforeFirst:
        if (blank)
            return 0;
        if (byte == ':')
            return -1;
        m_name.assign(1, Lower(byte));
        m_state = Name;
        return 0;
    case Name:
        if (blank)
            return 0;
        if (byte == ':')
            m_state = AfterColon;
        else
            m_name += Lower(byte);
        return 0;
    case AfterColon:
        if (blank)
            return 0;
        if (byte == '\n')
            m_state = LineStart;
        else if (byte == '\r')
            m_state = AfterCr;
        else {
            m_value.assign(1, char(byte));
            m_state = Value;
        }
        return 0;
    case Value:
        if (byte == '\r')
            m_state = AfterCr;
        else if (byte == '\n')
            m_state = LineStart;
        else
            m_value += char(byte);
        return 0;
    case AfterCr:
        if (byte != '\n')
            return -1;
        m_state = LineStart;
        return 0;
    case LineStart:
        // A blank here continues the previous value and is itself dropped: "a;", CR LF, " b" gives
        // "a;b".
        if (blank) {
            m_state = Value;
            return 0;
        }
        // Only now is it certain that the previous header has no further line. Before an empty
        // line of CR LF this runs twice; the second call finds the name cleared and stores
        // nothing.
        Store();
        if (byte == '\r')
            return 0;
        if (byte == '\n') {
            TakeContentType();
            return 1;
        }
        m_name.assign(1, Lower(byte));
        m_state = Name;
        return 0;
    default:
        return -1;
    }
}

void MimeHeaderParser::Store()
{
    if (m_name.empty()) {
        m_value.clear();
        return;
    }
    MimeHeader header;
    header.name = m_name;
    if (m_name == "content-type") {
        TrimSpaces(header.name);
        std::string value = m_value;
        TrimSpaces(value);
        const auto semicolon = value.find(';');
        header.value = value.substr(0, semicolon);
        // Walked by position: cutting the rest off a copy for each parameter would
        // make a long parameter list cost the square of its length.
        for (std::size_t at = semicolon; at != std::string::npos && at + 1 < value.size();) {
            // With text/plain; charset="utf-8" the semicolon is at 10, next is npos, and the piece
            // after it gives the key charset and the value utf-8.
            const auto next = value.find(';', at + 1);
            const std::string parameter = value.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
            at = next;
            const auto equals = parameter.find('=');
            std::string key = parameter.substr(0, equals);
            std::string val = equals == std::string::npos ? std::string() : parameter.substr(equals + 1);
            TrimSpaces(key);
            // Spaces go before quotes, since a space outside a quote would keep TrimQuotes from
            // reaching it.
            TrimSpaces(val);
            TrimQuotes(val);
            header.parameters[key] = std::move(val);
        }
    } else {
        header.value = m_value;
    }
    // A repeated header name replaces the earlier one.
    m_entity.headers[m_name] = std::move(header);
    m_name.clear();
    m_value.clear();
}

void MimeHeaderParser::TakeContentType()
{
    const MimeHeader *contentType = m_entity.Find("content-type");
    if (!contentType)
        return;
    const std::string &value = contentType->value;
    const auto slash = value.find('/');
    // Without a slash both fields get the whole value: "text" gives type "text" and subtype
    // "text".
    if (slash == std::string::npos) {
        m_entity.type = value;
        m_entity.subtype = value;
    } else {
        m_entity.type = value.substr(0, slash);
        m_entity.subtype = value.substr(slash + 1);
    }
}

} // namespace Trelin::messaging
