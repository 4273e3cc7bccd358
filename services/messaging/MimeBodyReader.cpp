#include "services/messaging/MimeBodyReader.h"

#include "platform/debug/DebugOutput.h"
#include "services/messaging/CodePageFromCharset.h"
#include "services/messaging/HtmlTextConverter.h"
#include "services/messaging/MimeEntityParser.h"

#include <algorithm>

namespace Trelin::messaging {

MimeBodyReader::MimeBodyReader(Bstrlib::BString *recipients, Bstrlib::BString *body)
    : m_recipients(recipients), m_body(body)
{
}

MimeBodyReader::~MimeBodyReader() = default;

bool MimeBodyReader::Feed(const unsigned char *bytes, std::size_t length)
{
    if (length == 0)
        return true;
    MimeEntityParser parser(*this, m_message);
    m_unread = length;
    for (std::size_t i = 0; i < length; ++i, --m_unread)
        parser.Feed(bytes[i]);
    m_unread = 0;
    parser.Finish();
    return true;
}

void MimeBodyReader::OnHeaders(MimeEntity &entity)
{
    if (entity.parent || !m_recipients)
        return;
    if (const MimeHeader *to = entity.Find("to"))
        *m_recipients = Bstrlib::BString::__UTF8ToBString(to->value.data(), int(to->value.size()));
}

void MimeBodyReader::OnBodyBegin(MimeEntity &entity)
{
    m_mode = Mode::None;
    if (m_taken || !MimeEntity::TokenEquals(entity.type, "text"))
        return;
    if (MimeEntity::TokenEquals(entity.subtype, "plain"))
        m_mode = Mode::Plain;
    else if (MimeEntity::TokenEquals(entity.subtype, "html"))
        m_mode = Mode::Html;
    else
        return;
    m_taken = true;
    m_codePage = 0;
    // The part is at most the rest of the message: room for it at once, instead
    // of a copy of all of it each time a growing part outgrows its buffer.
    if (m_body)
        m_part.reserve(m_unread);
    const std::string charset = entity.Parameter("charset");
    if (!charset.empty()) {
        platform::debug::Write(u"[MimeBodyReader] charset " + std::u16string(charset.begin(), charset.begin() + std::ptrdiff_t(std::min<std::size_t>(charset.size(), 64))) + u"\r\n");
        m_codePage = CodePageFromCharset(Bstrlib::BString::__UTF8ToBString(charset.data(), int(charset.size())));
    }
}

void MimeBodyReader::OnBodyData(MimeEntity &, const unsigned char *bytes, std::size_t count)
{
    if (m_mode != Mode::None && m_body)
        m_part.append(reinterpret_cast<const char *>(bytes), count);
}

void MimeBodyReader::OnBodyEnd(MimeEntity &)
{
    if (m_mode == Mode::None)
        return;
    const Mode mode = m_mode;
    m_mode = Mode::None;
    if (!m_body)
        return;
    if (mode == Mode::Plain) {
        // Straight to UTF-16, which the body is kept in.
        const std::u16string text = DecodeToUtf16(m_part, m_codePage);
        m_part.clear();
        m_part.shrink_to_fit();
        *m_body = Bstrlib::BString(std::u16string_view(text));
        return;
    }
    const std::string utf8 = DecodeToUtf8(m_part, m_codePage);
    m_part.clear();
    m_part.shrink_to_fit();
    HtmlTextConverter(m_body).Convert(utf8.data(), utf8.size());
}

} // namespace Trelin::messaging
