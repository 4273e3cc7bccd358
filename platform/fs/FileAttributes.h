#pragma once
// The device's file attributes and folder listings. A file is read-only when its
// owner may not write it and hidden when its name starts with a dot, so that the
// bundled content keeps both in an ordinary tree.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::fs {

inline constexpr std::uint32_t FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr std::uint32_t FILE_ATTRIBUTE_HIDDEN = 0x2;
inline constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr std::uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr std::uint32_t INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// INVALID_FILE_ATTRIBUTES when nothing is there.
std::uint32_t GetFileAttributes(std::u16string_view cePath);
// Only the read-only bit acts; false when nothing is there.
bool SetFileAttributes(std::u16string_view cePath, std::uint32_t attributes);

struct FolderEntry {
    std::u16string name;
    std::uint32_t attributes = 0;
};

// The entries of a folder in the file system's order, without "." and "..". A link
// is listed as a file, so that walks never loop. At most kMaxFolderEntries are
// listed. False when the folder cannot be read.
inline constexpr std::size_t kMaxFolderEntries = 10000;
bool ListFolder(std::u16string_view ceFolder, std::vector<FolderEntry> &entries);

} // namespace platform::fs
