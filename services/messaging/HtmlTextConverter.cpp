#include "services/messaging/HtmlTextConverter.h"

#include "platform/text/Utf.h"

namespace Trelin::messaging {

namespace {

std::u16string UpperName(std::string_view name)
{
    std::u16string upper = platform::text::FromUtf8(name);
    for (char16_t &c : upper)
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
    return upper;
}

bool IsTrimmed(char16_t c) { return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || c == u'\r' || c == u'\n'; }

// The five entities, each decoded once (a decoded "&" starts nothing new).
std::u16string DecodeEntities(std::u16string_view text)
{
    static constexpr struct {
        std::u16string_view name;
        char16_t value;
    } kEntities[] = {{u"&quot;", u'"'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&nbsp;", u' '}, {u"&amp;", u'&'}};
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == u'&') {
            for (const auto &entity : kEntities) {
                if (text.substr(i, entity.name.size()) == entity.name) {
                    out += entity.value;
                    i += entity.name.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

} // namespace

HtmlTextConverter::HtmlTextConverter(Bstrlib::BString *output) : m_output(output), m_tokenizer(*this)
{
    if (m_output)
        m_text = std::u16string(m_output->view());
}

HtmlTextConverter::~HtmlTextConverter() = default;

bool HtmlTextConverter::Convert(const char *utf8, std::size_t length)
{
    m_tokenizer.Feed(utf8, length);
    m_tokenizer.Flush();
    if (!m_output)
        return true;
    std::u16string text = DecodeEntities(m_text);
    std::size_t end = text.size();
    while (end > 0 && IsTrimmed(text[end - 1]))
        --end;
    std::size_t start = 0;
    while (start < end && IsTrimmed(text[start]))
        ++start;
    *m_output = Bstrlib::BString(std::u16string_view(text).substr(start, end - start));
    return true;
}

void HtmlTextConverter::OnStartTag(std::string_view rawName)
{
    std::u16string name = UpperName(rawName);
    bool emit = true;
    bool skip = false;
    bool push = true;
    if (name == u"HTML") {
        emit = false;
    } else if (name == u"HEAD" || name == u"STYLE") {
        skip = true;
        emit = false;
    } else if (name == u"BR") {
        push = false;
        AppendLineBreak();
    }
    if (!m_open.empty())
        skip = skip || m_open.back().skip;
    emit = emit && !skip;
    if (push)
        m_open.push_back({std::move(name), emit, skip});
}

void HtmlTextConverter::OnEndTag(std::string_view rawName)
{
    if (m_open.empty())
        return;
    const std::u16string name = UpperName(rawName);
    if (name == u"BR")
        return;
    if (name == u"DIV" || name == u"P" || name == u"TABLE" || name == u"TR")
        AppendLineBreak();
    else if ((name == u"TD" || name == u"TH") && m_output)
        AppendCollapsed(u" ");
    for (std::size_t i = m_open.size(); i-- > 0;) {
        if (m_open[i].name == name) {
            m_open.erase(m_open.begin() + std::ptrdiff_t(i), m_open.end());
            break;
        }
    }
}

void HtmlTextConverter::OnText(std::string_view text)
{
    const bool emit = m_open.empty() || m_open.back().emit;
    if (emit && m_output)
        AppendCollapsed(platform::text::FromUtf8(text));
}

void HtmlTextConverter::AppendLineBreak()
{
    if (!m_output)
        return;
    if (m_text.empty() || (m_text.back() != u'\n' && m_text.back() != u'\r'))
        m_text += u'\n';
}

void HtmlTextConverter::AppendCollapsed(std::u16string_view text)
{
    bool lineStart = !m_text.empty() && (m_text.back() == u'\n' || m_text.back() == u'\r');
    bool afterBlank = !m_text.empty() && m_text.back() == u' ';
    for (const char16_t c : text) {
        if (c == u'\n' || c == u'\r') {
            if (!lineStart && !afterBlank)
                m_text += u' ';
            lineStart = true;
            afterBlank = false;
        } else if (c == u' ') {
            if (!lineStart && !afterBlank)
                m_text += u' ';
            lineStart = false;
            afterBlank = true;
        } else {
            m_text += c;
            lineStart = false;
            afterBlank = false;
        }
    }
}

} // namespace Trelin::messaging
