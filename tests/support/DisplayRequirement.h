#pragma once
// Window and GL tests skip where there is no X display, as on a developer's
// console. CI sets TRELIN_REQUIRE_DISPLAY=1: there, a display that cannot be
// opened fails every test program instead of letting those tests skip.
#include <string>

namespace testsupport {

// Empty when no display is required or the display opens; else why it failed.
std::string CheckRequiredDisplay();

} // namespace testsupport
