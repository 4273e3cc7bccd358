#pragma once
// Window and GL tests skip where there is no X display, as on a developer's
// console. CI sets TRELIN_REQUIRE_DISPLAY=1: there, a display that cannot be
// opened fails every test program instead of letting those tests skip.
#include <string>

namespace testsupport {

// Empty when no display is required or the display opens; else why it failed.
std::string CheckRequiredDisplay();
// True where TRELIN_REQUIRE_DISPLAY=1 (CI): there a GL context that cannot be made
// is a failure, not a reason to skip.
bool DisplayRequired();

} // namespace testsupport

// In a test or its SetUp: skips when the condition fails, with why, on a console
// without graphics; fails instead where a display is required.
#define TRELIN_SKIP_UNLESS_GRAPHICS(condition, why)                                                                    \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            if (testsupport::DisplayRequired())                                                                        \
                FAIL() << "TRELIN_REQUIRE_DISPLAY is set and graphics failed: " << (why);                              \
            GTEST_SKIP() << (why);                                                                                     \
        }                                                                                                              \
    } while (false)
