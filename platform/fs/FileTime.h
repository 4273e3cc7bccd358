#pragma once
// A file's last write time as the platform counts file times: 100-nanosecond
// intervals since 1 January 1601 (UTC).
#include <cstdint>
#include <string_view>

namespace platform::fs {

// False when the file is not there or its time cannot be read.
bool GetLastWriteTime(std::u16string_view cePath, std::uint64_t &fileTime);

} // namespace platform::fs
