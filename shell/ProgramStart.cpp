/*
 * Forwards a program start to the platform layer and reduces its result to a bool.
 */
#include "shell/ProgramStart.h"

#include "platform/process/Program.h"

namespace Trelin {

bool StartProgram(const Bstrlib::BString &program, const Bstrlib::BString &commandLine)
{
    return static_cast<bool>(platform::process::StartProgram(program.view(), commandLine.view()));
}

} // namespace Trelin
