#pragma once
// File access for crash dumps. Every function here is async-signal-safe: a dump is
// written from a signal handler, so nothing allocates, locks or buffers. The
// descriptors are owned by UniqueFd, which holds an int and only calls close(2).
#include "platform/io/UniqueFd.h"

#include <cstddef>
#include <cstdint>

namespace platform::debug::dumpfile {

// Makes the folder (mode 0700) when missing and opens it without following a link;
// none when it cannot be opened or belongs to another user. Widened modes are narrowed.
io::UniqueFd OpenPrivateFolder(const char *hostPath);

// Creates a new file (mode 0600) in the folder, never through a link and never over
// an existing file; none on failure, with exists set when the name was taken.
io::UniqueFd CreateExclusive(int folder, const char *name, bool &exists);

// Writes the whole block unless the file refuses; false when it did.
bool WriteAll(int fd, const char *data, std::size_t size);

// Seconds since 1970 (UTC).
std::int64_t RealTimeSeconds();

std::uint64_t ProcessId();

// Reads at most size - 1 bytes of a small file and terminates them; the count, or -1.
long ReadSmallFile(const char *path, char *buffer, std::size_t size);

}  // namespace platform::debug::dumpfile
