/*
 * Turns a missing but demanded X display into an error text: the environment decides whether
 * anything is checked, then a real connection is opened and closed again at once.
 */
#include "tests/support/DisplayRequirement.h"

#include <cstdlib>
#include <dlfcn.h>

namespace testsupport {

bool DisplayRequired()
{
    const char *required = std::getenv("TRELIN_REQUIRE_DISPLAY");
    // Only the exact text "1" counts; unset, empty, "0" or "true" all mean not required.
    return required && std::string(required) == "1";
}

std::string CheckRequiredDisplay()
{
    if (!DisplayRequired())
        return {};
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
        return "TRELIN_REQUIRE_DISPLAY is set but DISPLAY is not";
    // The client library is loaded only here, so test programs do not link it.
    void *x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11)
        return "TRELIN_REQUIRE_DISPLAY is set but libX11 cannot be loaded";
    using Open = void *(*)(const char *);
    using Close = int (*)(void *);
    auto open = reinterpret_cast<Open>(dlsym(x11, "XOpenDisplay"));
    auto close = reinterpret_cast<Close>(dlsym(x11, "XCloseDisplay"));
    std::string error;
    if (!open || !close) {
        error = "libX11 lacks XOpenDisplay";
    } else if (void *connection = open(display)) {
        // Must come before dlclose below, which may unmap the code that both function pointers
        // lead to.
        close(connection);
    } else {
        error = std::string("TRELIN_REQUIRE_DISPLAY is set but the X display ") + display + " does not open";
    }
    dlclose(x11);
    return error;
}

} // namespace testsupport
