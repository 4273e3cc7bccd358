#pragma once
// Relative locations in the configuration are relative to the program's own file.
#include "tavra/include/URL.h"

namespace Trelin {

// url made absolute against the program's file when it is relative; else itself.
lodrin::URL AbsoluteToProgram(const lodrin::URL &url);

} // namespace Trelin
