/*
 * Defines the event interface's shared script type descriptor, null at first.
 */
#include "foundation/ILuaEvent.h"

namespace lodrin::detail {

void *ILuaEvent::s_pvSwigType = nullptr;

} // namespace lodrin::detail
