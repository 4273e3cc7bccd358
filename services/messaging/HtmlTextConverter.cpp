/*
 * Turns the tokenizer's stream of tags and text into plain text. Convert feeds the tokenizer,
 * which calls back OnStartTag, OnEndTag and OnText; text gathers in m_pendingText until the next
 * tag or the end, then is decoded and appended to m_text with its blanks collapsed. The stack
 * m_open tells whether text at the current place is shown. Convert trims the result and stores it
 * in the output last.
 */
#include "services/messaging/HtmlTextConverter.h"

#include <algorithm>
#include <iterator>

#include "platform/text/Utf.h"
#include "services/messaging/HtmlCharacterReferences.h"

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

// Elements a browser shows as blocks of their own: a new line before and after.
bool StartsALine(std::u16string_view name)
{
    // DIV and TABLE are not here: they break the line at their end tag alone, in OnEndTag.
    static constexpr std::u16string_view kBlocks[] = {u"P",  u"LI", u"BLOCKQUOTE", u"TR", u"H1",
                                                      u"H2", u"H3", u"H4",         u"H5", u"H6"};
    return std::find(std::begin(kBlocks), std::end(kBlocks), name) != std::end(kBlocks);
}

constexpr char16_t kNoBreakSpace = 0xA0;

} // namespace

HtmlTextConverter::HtmlTextConverter(Bstrlib::BString *output) : m_output(output), m_tokenizer(*this)
{
    // Starts from what the output already holds, so the collapsing and the final trim take in that
    // earlier text too.
    if (m_output)
        m_text = std::u16string(m_output->view());
}

HtmlTextConverter::~HtmlTextConverter() = default;

bool HtmlTextConverter::Convert(const char *utf8, std::size_t length)
{
    m_tokenizer.Feed(utf8, length);
    m_tokenizer.Flush();
    // Text after the last tag has no tag behind it to append it, so this must follow Flush, which
    // may deliver more of it.
    AppendPendingText();
    if (!m_output)
        return true;
    const std::u16string &text = m_text;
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
    // The text before a tag has to be appended before the tag adds its line break.
    AppendPendingText();
    std::u16string name = UpperName(rawName);
    if (StartsALine(name))
        AppendLineBreak();
    bool emit = true;
    bool skip = false;
    bool push = true;
    if (name == u"HTML") {
        // Text directly inside HTML is dropped, but its children are not: skip stays false, so
        // BODY is shown. HEAD sets skip, which children inherit below, so a TITLE in it is hidden
        // as well.
        emit = false;
    } else if (name == u"HEAD" || name == u"STYLE") {
        skip = true;
        emit = false;
    } else if (name == u"BR") {
        // BR has no end tag to take it off the stack.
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
    AppendPendingText();
    if (m_open.empty())
        return;
    const std::u16string name = UpperName(rawName);
    if (name == u"BR")
        return;
    if (name == u"DIV" || name == u"TABLE" || StartsALine(name))
        AppendLineBreak();
    else if ((name == u"TD" || name == u"TH") && m_output)
        AppendCollapsed(u" ");
    // Looks from the innermost element outwards and closes everything opened inside the match, so
    // an IMG or P left open goes with its parent. An end tag that matches nothing leaves the stack
    // alone.
    for (std::size_t i = m_open.size(); i-- > 0;) {
        if (m_open[i].name == name) {
            m_open.erase(m_open.begin() + std::ptrdiff_t(i), m_open.end());
            break;
        }
    }
}

void HtmlTextConverter::OnText(std::string_view text)
{
    // With no element open, text is shown, so a fragment without an HTML element converts as well.
    const bool emit = m_open.empty() || m_open.back().emit;
    if (emit && m_output)
        m_pendingText += text;
}

void HtmlTextConverter::AppendPendingText()
{
    // A run of text is decoded whole, so a reference the tokenizer delivered in two
    // pieces is still one reference.
    if (m_pendingText.empty())
        return;
    AppendCollapsed(HtmlCharacterReferences::Decode(platform::text::FromUtf8(m_pendingText)));
    m_pendingText.clear();
}

void HtmlTextConverter::AppendLineBreak()
{
    if (!m_output)
        return;
    // One break is enough: the end of a paragraph and the start of the next give a single new
    // line. A break put at the very start is trimmed by Convert.
    if (m_text.empty() || (m_text.back() != u'\n' && m_text.back() != u'\r'))
        m_text += u'\n';
}

void HtmlTextConverter::AppendCollapsed(std::u16string_view text)
{
    // The state is read from the end of m_text, so blanks collapse across calls too. A line break
    // in the source becomes a blank: "a", blank, CR, LF, blank, "b" gives "a b".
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
            // A no-break space is a blank that never collapses.
            m_text += c == kNoBreakSpace ? u' ' : c;
            lineStart = false;
            afterBlank = false;
        }
    }
}

} // namespace Trelin::messaging
