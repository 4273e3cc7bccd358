#pragma once
// The platform's file calls on device paths, with its error numbers. Callers that
// take paths from outside confine them first (ConfinedPath.h).
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::fs {

inline constexpr std::uint32_t ERROR_SUCCESS_CODE = 0;
inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND_CODE = 2;
inline constexpr std::uint32_t ERROR_PATH_NOT_FOUND_CODE = 3;
inline constexpr std::uint32_t ERROR_ACCESS_DENIED_CODE = 5;

// Opening an existing file for reading, as the error it gives: 0 when it opens,
// 2 when the folder exists but the file does not, 3 when a folder is missing, 5
// when it cannot be read.
std::uint32_t OpenForReadError(const std::string &hostPath);
// Only an empty folder is removed; below the device root only in a real folder.
bool RemoveFolder(const std::string &hostPath);
// A file, never a folder; below the device root only through real folders.
bool DeleteFile(const std::string &hostPath);
// Fails when the destination exists; below the device root only between real folders.
bool MoveFile(const std::string &from, const std::string &to);
// The size of a regular file, -1 when it cannot be opened for reading.
std::int64_t FileSize(const std::string &hostPath);

} // namespace platform::fs
