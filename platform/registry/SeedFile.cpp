/*
 * Turns seed text into a flat list of SeedEntry records in file order; nothing is written to the
 * database here. ReadSeedFile loads the file within its size limit and passes the text to
 * ParseSeed, which walks the lines and carries the current section's root and path from one to the
 * next. A value line is first split into name and typed spec, then the spec is encoded into the
 * bytes the registry stores. A bad line is recorded with its number and skipped, so the lines
 * around it still count.
 */
#include "platform/registry/SeedFile.h"

#include <cstdio>
#include <sstream>

#include "platform/fs/File.h"
#include "platform/registry/Database.h"
#include "platform/registry/RegistryTypes.h"
#include "platform/text/Utf.h"

namespace platform::registry {
namespace {

// The result is a view into the caller's text and must not outlive it. '\r' is dropped at the end
// only, which is what lets files with CRLF line ends parse.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Only s is raised to upper case, and only its ASCII letters, so prefix must be given in upper
// case.
bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i];
        if (a >= 'a' && a <= 'z')
            a = char(a - 32);
        if (a != prefix[i])
            return false;
    }
    return true;
}

// Parses "[root\path]" into root and path.
bool ParseSection(std::string_view body, std::int64_t &root, std::u16string &path)
{
    // The first backslash ends the root name: "HKLM\Software\Qxv" gives the path "Software\Qxv".
    // Without a backslash, substr takes the whole body as root name and the path is empty, meaning
    // the root itself.
    const size_t slash = body.find('\\');
    const std::string_view rootName = body.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : body.substr(slash + 1);
    // The sizes are compared first, which turns the prefix test into a whole-name match: "HKLMX"
    // has five characters and fits neither form.
    auto is = [&](std::string_view a, std::string_view b) {
        return rootName.size() == a.size() ? StartsWithNoCase(rootName, a)
                                           : rootName.size() == b.size() && StartsWithNoCase(rootName, b);
    };
    if (is("HKLM", "HKEY_LOCAL_MACHINE"))
        root = Database::kLocalMachine;
    else if (is("HKCU", "HKEY_CURRENT_USER"))
        root = Database::kCurrentUser;
    else
        return false;
    path = text::FromUtf8(rest);
    return true;
}

// Resolves \\ \n \t \0 and, when bar is set, \| (a plain | then ends an item).
bool Unescape(std::string_view in, std::u16string &out, bool splitBars, std::vector<std::u16string> *items)
{
    // Collected as UTF-8 bytes and converted at the end of an item. Going byte by byte is sound
    // because no byte of a multi-byte UTF-8 character equals '\\' or '|'.
    std::string current;
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '|' && splitBars) {
            items->push_back(text::FromUtf8(current));
            current.clear();
            continue;
        }
        if (c != '\\') {
            current.push_back(c);
            continue;
        }
        // A backslash as the last character escapes nothing, so the text is refused.
        if (++i == in.size())
            return false;
        switch (in[i]) {
        case '\\': current.push_back('\\'); break;
        case 'n': current.push_back('\n'); break;
        case 't': current.push_back('\t'); break;
        case '0': current.push_back('\0'); break;
        case '"': current.push_back('"'); break;
        case '|': current.push_back('|'); break;
        default: return false;
        }
    }
    // The last item has no bar after it and is added here: "one|two" gives two items, "one|" gives
    // "one" and an empty one, and empty input gives a single empty item.
    if (splitBars)
        items->push_back(text::FromUtf8(current));
    else
        out = text::FromUtf8(current);
    return true;
}

// Appends the UTF-16 units in the machine's byte order plus a two-byte terminator: "ab" adds 6
// bytes.
void AppendUnits(std::vector<std::uint8_t> &data, std::u16string_view text)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(text.data());
    data.insert(data.end(), bytes, bytes + text.size() * sizeof(char16_t));
    data.push_back(0);
    data.push_back(0);
}

// On false the entry may be partly filled, so the caller has to discard it.
bool ParseData(std::string_view spec, SeedEntry &entry)
{
    const size_t colon = spec.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view kind = Trim(spec.substr(0, colon));
    // Left untrimmed because blanks after the colon belong to a string: "sz: a" keeps its leading
    // space. The kinds that don't want blanks deal with them below.
    const std::string_view body = spec.substr(colon + 1);
    entry.data.clear();
    if (kind == "dword") {
        const std::string digits(Trim(body));
        if (digits.empty())
            return false;
        size_t used = 0;
        unsigned long long value = 0;
        try {
            // Base 0 lets the prefix choose the notation, so "0x10" gives 16 and "10" gives 10.
            // stoull throws on text that is no number or is too large, which becomes a plain
            // failure.
            value = std::stoull(digits, &used, 0);
        } catch (...) {
            return false;
        }
        // stoull stops quietly at the first character it can't use: for "12ab" used is 2 of 4, so
        // the line is refused. 0x100000000 parses but exceeds a DWORD.
        if (used != digits.size() || value > 0xFFFFFFFFull)
            return false;
        const std::uint32_t v = std::uint32_t(value);
        const auto *bytes = reinterpret_cast<const std::uint8_t *>(&v);
        entry.type = REG_DWORD;
        entry.data.assign(bytes, bytes + 4);
        return true;
    }
    if (kind == "sz") {
        std::u16string text;
        if (!Unescape(body, text, false, nullptr))
            return false;
        entry.type = REG_SZ;
        AppendUnits(entry.data, text);
        return true;
    }
    if (kind == "multi") {
        std::vector<std::u16string> items;
        std::u16string unused;
        if (!Unescape(body, unused, true, &items))
            return false;
        entry.type = REG_MULTI_SZ;
        // Unescape reports one empty item for an empty body; dropping it leaves an empty list,
        // stored as the closing terminator alone.
        if (body.empty())
            items.clear();
        for (const auto &item : items)
            AppendUnits(entry.data, item);
        // The list ends with an extra empty string: "one|two" becomes 8 + 8 + 2 = 18 bytes.
        entry.data.push_back(0);
        entry.data.push_back(0);
        return true;
    }
    if (kind == "binary") {
        std::istringstream in{std::string(body)};
        std::string byte;
        while (in >> byte) {
            // A token is one or two hexadecimal digits, so "f" is the byte 0x0F, and stoul below
            // can neither throw nor exceed a byte. A body without tokens gives an empty blob.
            if (byte.size() > 2 || byte.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return false;
            entry.data.push_back(std::uint8_t(std::stoul(byte, nullptr, 16)));
        }
        entry.type = REG_BINARY;
        return true;
    }
    return false;
}

// Splits "name = type:data"; a quoted name may hold '=' and escaped quotes.
bool ParseValueLine(std::string_view line, std::u16string &name, std::string_view &spec)
{
    std::string raw;
    size_t pos = 0;
    // Reads the first character unchecked, so the line must not be empty; ParseSeed skips empty
    // lines beforehand.
    if (line.front() == '"') {
        for (pos = 1; pos < line.size() && line[pos] != '"'; ++pos) {
            // The character after a backslash is taken as it is, so an escaped quote does not end
            // the name.
            if (line[pos] == '\\' && pos + 1 < line.size())
                ++pos;
            raw.push_back(line[pos]);
        }
        if (pos == line.size())
            return false;
        ++pos;
        const std::string_view after = Trim(line.substr(pos));
        if (after.empty() || after.front() != '=')
            return false;
        spec = Trim(after.substr(1));
    } else {
        // The first '=' splits the line, so the data may hold more of them; a name with '=' needs
        // quotes.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            return false;
        raw = Trim(line.substr(0, eq));
        spec = Trim(line.substr(eq + 1));
        // An empty name stands for the default value and must be written as "@" here; a bare "=
        // sz:x" is refused.
        if (raw == "@")
            raw.clear();
        else if (raw.empty())
            return false;
    }
    name = text::FromUtf8(raw);
    return true;
}

} // namespace

std::vector<SeedEntry> ParseSeed(std::string_view text, std::vector<SeedError> *errors)
{
    std::vector<SeedEntry> entries;
    std::int64_t root = 0;
    std::u16string path;
    int lineNumber = 0;
    // Captures lineNumber by reference, so each error carries the line being read at that moment.
    auto fail = [&](const char *message) {
        if (errors)
            errors->push_back({lineNumber, message});
    };
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        if (line.empty() || line.front() == '#' || line.front() == ';')
            continue;
        if (line.front() == '[') {
            // Root 0 means no section is in force. Clearing it before parsing makes the values
            // below a bad header fail, instead of landing in the previous section's key.
            root = 0;
            if (line.back() != ']' || !ParseSection(line.substr(1, line.size() - 2), root, path)) {
                fail("bad section (expected [HKLM\\path] or [HKCU\\path])");
                continue;
            }
            // An entry without a value is added for the header itself, ahead of its values, so
            // that a section with no values still yields its key.
            SeedEntry &key = entries.emplace_back();
            key.root = root;
            key.path = path;
            continue;
        }
        if (root == 0) {
            fail("value outside a section");
            continue;
        }
        SeedEntry entry;
        std::string_view spec;
        if (!ParseValueLine(line, entry.name, spec) || !ParseData(spec, entry)) {
            fail("bad value (expected name = dword:|sz:|multi:|binary:data)");
            continue;
        }
        entry.root = root;
        entry.path = path;
        entry.hasValue = true;
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool ReadSeedFile(const std::string &path, std::vector<SeedEntry> &entries)
{
    // The seed lies in the device root, where anything can stand in its place: a
    // FIFO must not hold up the registry's first opening, nor a huge file fill memory.
    fs::File file;
    if (!file.OpenHost(path, fs::File::Mode::Read))
        return false;
    if (file.Size() > kMaxSeedBytes) {
        std::fprintf(stderr, "registry seed %s: larger than %d bytes, not read\n", path.c_str(), kMaxSeedBytes);
        return false;
    }
    std::string text(static_cast<std::size_t>(file.Size()), '\0');
    // A short read fails as a whole, so a truncated seed is never parsed.
    if (file.Read(text.data(), file.Size()) != file.Size())
        return false;
    std::vector<SeedError> errors;
    entries = ParseSeed(text, &errors);
    // Bad lines are only printed; the result stays true and entries holds the lines that parsed.
    for (const SeedError &e : errors)
        std::fprintf(stderr, "registry seed %s:%d: %s\n", path.c_str(), e.line, e.message.c_str());
    return true;
}

} // namespace platform::registry
