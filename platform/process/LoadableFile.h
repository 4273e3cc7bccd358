#pragma once
// The files the system maps and runs: libraries the loader loads and programs
// that are started. Each is opened through the file door as a reader opens one (a
// link out of the device root followed only into the folder the device's own
// programs lie in, which the installer links into the root; never a FIFO), judged
// on that descriptor, and then loaded or started from it, never by its name again.
#include <string>

namespace platform::process {

// The folder the device's own programs lie in: the one above the platform
// library's own folder. Empty when it cannot be told.
const std::string &ProgramsFolder();

// Why the ELF file open as `fd` cannot be mapped whole, empty when it can: each
// loaded segment is mapped from the file, and a page of one past the file's end
// (a file cut short) faults when it is touched.
std::string WhyNotLoadable(int fd);

} // namespace platform::process
