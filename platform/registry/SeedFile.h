#pragma once
// The registry seed: a UTF-8 text file read when the registry file is created.
//
//   # comment
//   [HKLM\Software\Qxv\Trelin]         (or HKCU; HKEY_LOCAL_MACHINE, ...)
//   HashPaths = dword:0                decimal, or hexadecimal with 0x
//   "Odd = name" = sz:text             \\ \n \t \0 escapes; @ names the default value
//   Pages = multi:one|two              items split at |, \| for a bar
//   Blob = binary:01 02 ff             hexadecimal bytes
//
// A section alone creates its key. Lines that cannot be read are reported and
// skipped.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::registry {

struct SeedEntry {
    std::int64_t root = 0; // Database::kCurrentUser or kLocalMachine
    std::u16string path;
    bool hasValue = false;
    std::u16string name;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

struct SeedError {
    int line = 0;
    std::string message;
};

std::vector<SeedEntry> ParseSeed(std::string_view text, std::vector<SeedError> *errors);

// A seed is a few kilobytes; a larger file is not one.
inline constexpr int kMaxSeedBytes = 1024 * 1024;

// Reads and parses the file; false when it cannot be read (absent: no seed), is
// no regular file or is larger than kMaxSeedBytes.
bool ReadSeedFile(const std::string &path, std::vector<SeedEntry> &entries);

} // namespace platform::registry
