/*
 * Turns hotlist text into one flat collection of bookmarks in a single forward pass. ParseHotlist
 * checks the header and the options, then loops over the entries, while a Cursor shared with the
 * helpers holds the position. Each helper leaves the cursor where the loop can go on, at the next
 * entry or at the line that ends the parse. The views point into the caller's text, which must
 * outlive the call.
 */
#include "services/favorites/HotlistParser.h"

#include "platform/text/Utf.h"

#include <limits>
#include <new>
#include <optional>

namespace Trelin::Services::WebFavorites {

namespace {

constexpr std::string_view kHeader = "Opera Hotlist version 2.0";

// Unlike std::isspace, this ignores the locale and is defined for negative char values, which the
// bytes of non-ASCII UTF-8 text can be.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Decimal digits only, at most maxDigits of them.
std::optional<std::uint64_t> Digits(std::string_view text, std::size_t maxDigits)
{
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying, as 20 digits can exceed 64 bits. With value
        // 1844674407370955161, a digit of 5 gives exactly the maximum and passes, while 6 is
        // refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

// A read position in the text. It never passes the end, which substr relies on: it throws for a
// start beyond the size. Take moves only on a match, so callers can try one token after another.
class Cursor {
public:
    explicit Cursor(std::string_view text) : m_text(text) {}

    bool AtEnd() const { return m_pos >= m_text.size(); }
    void SkipSpace()
    {
        while (!AtEnd() && IsSpace(m_text[m_pos]))
            ++m_pos;
    }
    bool Take(std::string_view token)
    {
        if (m_text.substr(m_pos, token.size()) != token)
            return false;
        m_pos += token.size();
        return true;
    }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }
    std::size_t Position() const { return m_pos; }
    void Rewind(std::size_t position) { m_pos = position; }
    // The rest of the current line, without its end; the cursor moves to the end.
    std::string_view RestOfLine()
    {
        const std::size_t start = m_pos;
        while (!AtEnd() && m_text[m_pos] != '\r' && m_text[m_pos] != '\n')
            ++m_pos;
        return m_text.substr(start, m_pos - start);
    }
    // Moves to the first non-blank of the next line that starts with one of `markers`
    // (or to the end).
    void SkipToLineStartingWith(std::string_view markers)
    {
        // The rest of the current line is dropped first, so a marker already under the cursor is
        // passed over. SkipSpace then crosses the line end and any blank lines.
        for (;;) {
            RestOfLine();
            SkipSpace();
            if (AtEnd() || markers.find(Peek()) != std::string_view::npos)
                return;
        }
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// Options may come in any order with blanks around names and values, and unknown ones are ignored,
// but both encoding and version must be present and right.
bool ParseOptions(std::string_view line)
{
    bool encoding = false, version = false;
    while (!line.empty()) {
        const std::size_t comma = line.find(',');
        const std::string_view option = line.substr(0, comma);
        line = comma == std::string_view::npos ? std::string_view() : line.substr(comma + 1);
        const std::size_t equals = option.find('=');
        const std::string_view name = Trim(option.substr(0, equals));
        const std::string_view value =
            equals == std::string_view::npos ? std::string_view() : Trim(option.substr(equals + 1));
        if (name == "encoding") {
            if (equals == std::string_view::npos || value != "utf8")
                return false;
            encoding = true;
        } else if (name == "version") {
            // Compared as a number, so "03" passes as well as "3".
            const auto number = Digits(value, 10);
            if (equals == std::string_view::npos || !number || *number != 3)
                return false;
            version = true;
        }
    }
    return encoding && version;
}

// The value of a "NAME=value" (or "NAME==value") field line; false when the line
// has no separator.
bool SplitField(std::string_view line, std::string_view &name, std::string_view &value)
{
    // Splits at the first separator, so later ones stay in the value: "URL=a?b=c" gives "a?b=c".
    // One doubled separator is dropped below, so "NAME==x" gives "x". The value is not trimmed;
    // callers that read numbers do that themselves.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return false;
    name = Trim(line.substr(0, equals));
    value = line.substr(equals + 1);
    if (!value.empty() && value.front() == '=')
        value.remove_prefix(1);
    return true;
}

Bstrlib::BString FromUtf8(std::string_view text)
{
    return Bstrlib::BString(platform::text::FromUtf8(text));
}

// One "#URL" entry's field lines; false when it is malformed.
bool ReadBookmark(Cursor &cursor, WebFavorite &favorite)
{
    bool haveId = false, haveUrl = false;
    for (;;) {
        cursor.SkipSpace();
        // These characters open the next entry or close a folder, so they are left unread for the
        // caller.
        if (cursor.AtEnd() || cursor.Peek() == '#' || cursor.Peek() == '-')
            break;
        // A line that is no field ends the bookmark; the entries' loop judges it.
        const std::size_t lineStart = cursor.Position();
        std::string_view name, value;
        if (!SplitField(cursor.RestOfLine(), name, value)) {
            cursor.Rewind(lineStart);
            break;
        }
        if (name == "ID") {
            const auto id = Digits(Trim(value), 20);
            // Checked while still 64 bits wide, before the cast: 2147483647 is accepted,
            // 2147483648 makes the entry malformed.
            if (!id || *id > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
                return false;
            favorite.Id = static_cast<std::int32_t>(*id);
            haveId = true;
        } else if (name == "NAME") {
            favorite.Name = FromUtf8(value);
        } else if (name == "CREATED") {
            // Validated but not stored: a creation time that is no number still fails the
            // bookmark.
            if (!Digits(Trim(value), 20))
                return false;
        } else if (name == "URL") {
            favorite.Url = FromUtf8(value);
            haveUrl = true;
        }
        // Other fields (descriptions, visit times, nicknames) are not kept.
    }
    // A missing name is accepted; an ID and a URL are required.
    return haveId && haveUrl;
}

// Skips a folder's lines, the folders inside it included, up to its own "-".
void SkipFolder(Cursor &cursor)
{
    // Counts open folders, starting with the one whose "#FOLDER" the caller has taken. A folder
    // holding one other folder goes 1, 2, 1, 0. A "#URL" line changes nothing and is dropped by
    // the next skip.
    int depth = 1;
    for (;;) {
        cursor.SkipToLineStartingWith("#-");
        if (cursor.AtEnd())
            return;
        if (cursor.Take("#FOLDER")) {
            ++depth;
        } else if (cursor.Peek() == '-') {
            // Returns with the folder's own "-" still unread; the loop in ParseHotlist takes it.
            if (--depth == 0)
                return;
            cursor.Take("-");
        }
    }
}

} // namespace

boost::intrusive_ptr<WebFavoriteCollection> ParseHotlist(std::string_view text, bool skipFolderContents,
                                                         std::uint32_t maximumCount)
{
    Cursor cursor(text);
    // No blanks are skipped before this, so the header must be the very first characters.
    if (!cursor.Take(kHeader))
        return nullptr;
    cursor.SkipSpace();
    if (!cursor.Take("Options:"))
        return nullptr;
    if (!ParseOptions(cursor.RestOfLine()))
        return nullptr;

    boost::intrusive_ptr<WebFavoriteCollection> result(new WebFavoriteCollection);
    std::uint32_t added = 0;
    for (;;) {
        cursor.SkipSpace();
        if (cursor.AtEnd())
            break;
        // When contents are wanted, only the folder's own field lines are skipped; its bookmarks
        // then reach this same loop and join the flat result.
        if (cursor.Take("#FOLDER")) {
            if (skipFolderContents)
                SkipFolder(cursor);
            else
                cursor.SkipToLineStartingWith("#-");
        } else if (cursor.Take("#URL")) {
            WebFavorite favorite;
            // A malformed bookmark is dropped, and those added before it are still returned.
            if (!ReadBookmark(cursor, favorite))
                break;
            result->AddItem(favorite);
            // Compared after the addition: a limit of 0 still gives one bookmark.
            if (++added >= maximumCount)
                break;
        } else if (!cursor.Take("-")) {
            break;
        }
    }
    return result;
}

} // namespace Trelin::Services::WebFavorites
