/*
 * Splits HTML bytes into tags and text and reports them to the receiver. Feed adds bytes to
 * m_pending and Run goes through them, text up to the next "<" and then Markup for what starts
 * there. Markup that is not complete stays in m_pending until more bytes come or Flush ends the
 * document. The names and text reported are views into m_pending, good only during the call, so a
 * receiver must copy what it keeps and must not call Feed or Flush from it.
 */
#include "services/messaging/HtmlTokenizer.h"

namespace Trelin::messaging {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ':' || c == '.'; }

} // namespace

std::size_t HtmlTokenizer::Markup(std::string_view text, bool final)
{
    constexpr std::size_t npos = std::string_view::npos;
    if (text.size() < 2)
        return final ? npos : 0;
    const char second = text[1];
    if (second == '!' || second == '?') {
        // Three bytes such as "<!-" may still become a comment, so they wait for more, while "<!D"
        // cannot and is searched for its ">" at once.
        if (text.substr(0, 4) == "<!--") {
            const std::size_t end = text.find("-->", 4);
            if (end != npos)
                return end + 3;
        } else if (text.size() >= 4 || second == '?' || !std::string_view("<!--").starts_with(text)) {
            const std::size_t end = text.find('>', 2);
            if (end != npos)
                return end + 1;
        }
        // An unterminated comment or declaration swallows the rest, as it hides it.
        return final ? text.size() : 0;
    }
    const bool closing = second == '/';
    const std::size_t nameStart = closing ? 2 : 1;
    if (nameStart >= text.size())
        return final ? npos : 0;
    // The "<" of "a < b" or "</3" is plain text.
    if (!IsLetter(text[nameStart]))
        return npos;
    std::size_t i = nameStart;
    while (i < text.size() && IsNameChar(text[i]))
        ++i;
    const std::string_view name = text.substr(nameStart, i - nameStart);
    // Past the attributes to the closing ">", a quoted value may hold one.
    char quote = 0;
    // Nothing is reported before the closing ">" is found, so a tag read again after more bytes
    // arrive is not reported twice.
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            if (closing) {
                m_receiver.OnEndTag(name);
            } else {
                m_receiver.OnStartTag(name);
                // A self-closed tag, "br/" for instance, reports its end as well, so the receiver
                // sees it closed. At least one letter of the name comes before i, so i - 1 is in
                // range.
                if (text[i - 1] == '/')
                    m_receiver.OnEndTag(name);
            }
            return i + 1;
        }
    }
    // A tag cut off by the end of the document is dropped.
    return final ? text.size() : 0;
}

void HtmlTokenizer::Run(bool final)
{
    const std::string_view rest(m_pending);
    std::size_t consumed = 0;
    while (consumed < rest.size()) {
        const std::size_t lt = rest.find('<', consumed);
        const std::size_t textEnd = lt == std::string_view::npos ? rest.size() : lt;
        if (textEnd > consumed) {
            // Text goes out as far as it has come, so one run may arrive in several calls.
            m_receiver.OnText(rest.substr(consumed, textEnd - consumed));
            consumed = textEnd;
            continue;
        }
        const std::size_t used = Markup(rest.substr(consumed), final);
        // Happens only before the end: with final set, Markup returns no 0, and Flush leaves
        // m_pending empty.
        if (used == 0)
            break;
        if (used == std::string_view::npos) {
            // A "<" that starts no markup is text.
            m_receiver.OnText(rest.substr(consumed, 1));
            ++consumed;
        } else {
            consumed += used;
        }
    }
    // Erased once, after the loop, because rest points into m_pending.
    m_pending.erase(0, consumed);
}

void HtmlTokenizer::Feed(const char *bytes, std::size_t length)
{
    m_pending.append(bytes, length);
    Run(false);
}

void HtmlTokenizer::Flush() { Run(true); }

} // namespace Trelin::messaging
