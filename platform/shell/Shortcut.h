#pragma once
// The phone's shortcut files: one line of text, "NN#target args", where NN counts
// the characters after the '#' and a target with blanks is quoted.
#include <string>
#include <string_view>

namespace platform::shell {

struct Shortcut {
    std::u16string target;
    std::u16string arguments;
};

// Shortcut files larger than this are not shortcuts.
inline constexpr std::size_t kMaxShortcutBytes = 1024;

// Parses the text of a shortcut file; false when it is not one.
bool ParseShortcut(std::string_view text, Shortcut &shortcut);
// Reads the shortcut file at a device path; false when it is missing or not one.
bool ReadShortcut(std::u16string_view cePath, Shortcut &shortcut);
// A path names a shortcut by its extension, ".lnk", in any case.
bool IsShortcutPath(std::u16string_view cePath);

} // namespace platform::shell
