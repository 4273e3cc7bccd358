#include "shell/ProgramStart.h"

namespace Trelin {

bool StartProgram(const Bstrlib::BString &, const Bstrlib::BString &)
{
    // Programs start through the platform's process facility, which is not here yet.
    return false;
}

} // namespace Trelin
