#pragma once
// Starts another program for the shell (a "shell.page" address).
#include "foundation/BString.h"

namespace Trelin {

// False when the program did not start.
bool StartProgram(const Bstrlib::BString &program, const Bstrlib::BString &commandLine);

} // namespace Trelin
