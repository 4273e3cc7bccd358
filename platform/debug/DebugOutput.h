#pragma once
// The platform debug output: UTF-16 text written to standard error as UTF-8.
// Tests can capture what is written instead.
#include <functional>
#include <string_view>

namespace platform::debug {

// Writes the text as it is (no newline is added). Safe from any thread.
void Write(std::u16string_view text);
void Write(const char16_t *text);

// While a capture is set, text goes to it instead of standard error; an empty
// function restores standard error. The capture is called under the output's lock.
void SetCapture(std::function<void(std::u16string_view)> capture);

} // namespace platform::debug
