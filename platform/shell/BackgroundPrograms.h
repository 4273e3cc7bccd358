#pragma once
// The shell library's request to close background programs until some memory is
// free. No program here runs in the background for the phone's sake, so nothing
// is closed; the requests are kept so that tests can see they were made.
#include <cstdint>

namespace platform::shell {

// True: the memory counts as free.
bool CloseBackgroundPrograms(std::uint32_t bytesSought);

// Requests so far in this process and the size sought by the last.
unsigned BackgroundCloseRequests();
std::uint32_t LastBytesSought();

} // namespace platform::shell
