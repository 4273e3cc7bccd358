/*
 * Explicitly instantiates the event template for these signatures, so the code of its members is
 * generated in this translation unit.
 */
#include "foundation/Event.h"

namespace lodrin {
template class event<void()>;
template class event<void(bool)>;
template class event<void(int)>;
template class event<void(int, bool)>;
template class event<void(int, int)>;
template class event<void(int, int, int)>;
template class event<void(out_param<bool>)>;
template class event<void(const char16_t *)>;
} // namespace lodrin
