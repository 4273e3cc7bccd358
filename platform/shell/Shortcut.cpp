/*
 * Reads a shortcut file, a number, a # and a command line, and splits it into target and
 * arguments. ReadShortcut checks the size before loading the whole file and passes the bytes to
 * ParseShortcut, which writes the caller's Shortcut only when the entire text is accepted.
 * IsShortcutPath goes by the last four characters and opens nothing.
 */
#include "platform/shell/Shortcut.h"

#include "platform/fs/CePath.h"
#include "platform/fs/File.h"
#include "platform/text/CaseMapping.h"
#include "platform/text/Utf.h"

namespace platform::shell {

bool ParseShortcut(std::string_view text, Shortcut &shortcut)
{
    if (text.size() > kMaxShortcutBytes)
        return false;
    // With trailing line ends and zero bytes gone, the line-break test below rejects only text
    // that goes on to another line.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '\0'))
        text.remove_suffix(1);
    size_t at = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9')
        ++at;
    // At least one digit must stand before the #; the number's value is not used.
    if (at == 0 || at >= text.size() || text[at] != '#')
        return false;
    const std::u16string rest = text::FromUtf8(text.substr(at + 1));
    if (rest.find_first_of(u"\r\n") != std::u16string::npos)
        return false;
    Shortcut parsed;
    size_t end;
    // Quotes let a target hold spaces: "\My App\a.exe" -x gives the target \My App\a.exe and the
    // arguments -x. Unquoted, the target ends at the first space.
    if (!rest.empty() && rest[0] == u'"') {
        end = rest.find(u'"', 1);
        if (end == std::u16string::npos)
            return false;
        parsed.target = rest.substr(1, end - 1);
        ++end;
    } else {
        end = rest.find(u' ');
        if (end == std::u16string::npos)
            end = rest.size();
        parsed.target = rest.substr(0, end);
    }
    if (parsed.target.empty())
        return false;
    const size_t args = rest.find_first_not_of(u' ', end);
    if (args != std::u16string::npos)
        parsed.arguments = rest.substr(args);
    shortcut = std::move(parsed);
    return true;
}

bool ReadShortcut(std::u16string_view cePath, Shortcut &shortcut)
{
    fs::File file;
    if (!file.Open(cePath, fs::File::Mode::Read) || std::size_t(file.Size()) > kMaxShortcutBytes)
        return false;
    std::string bytes(std::size_t(file.Size()), '\0');
    if (file.Read(bytes.data(), int(bytes.size())) != int(bytes.size()))
        return false;
    return ParseShortcut(bytes, shortcut);
}

bool IsShortcutPath(std::u16string_view cePath)
{
    if (cePath.size() < 4)
        return false;
    std::u16string extension(cePath.substr(cePath.size() - 4));
    for (char16_t &unit : extension)
        unit = text::ToLower(unit);
    return extension == u".lnk";
}

} // namespace platform::shell
