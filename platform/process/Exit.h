#pragma once
// Ending the process at once.
namespace platform::process {

// Ends the process with the code, running no exit handlers and no destructors:
// for a state that must not unwind any further.
[[noreturn]] void ExitNow(int code) noexcept;

} // namespace platform::process
