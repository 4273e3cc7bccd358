#pragma once
// Text as the device keeps it in files: UTF-16 little-endian, behind a byte-order
// mark unless a test wants it without.
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace testsupport {

inline std::string Utf16Le(std::u16string_view text, bool mark = true)
{
    std::string bytes = mark ? "\xff\xfe" : "";
    bytes.reserve(bytes.size() + text.size() * 2);
    for (char16_t unit : text) {
        bytes += char(unit & 0xff);
        bytes += char(unit >> 8);
    }
    return bytes;
}

// A narrow text (a document a test spells in a narrow literal) the same way, each
// byte one unit.
inline std::string Utf16Le(std::string_view narrow, bool mark = true)
{
    std::u16string units;
    for (char c : narrow)
        units += char16_t(static_cast<unsigned char>(c));
    return Utf16Le(units, mark);
}

// Writes the text so to a host path, replacing the file and making its folders.
inline void WriteUtf16File(const std::string &hostPath, std::u16string_view text, bool mark = true)
{
    const std::filesystem::path path(hostPath);
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << Utf16Le(text, mark);
}

} // namespace testsupport
