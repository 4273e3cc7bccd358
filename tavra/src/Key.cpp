#include "tavra/include/Key.h"

namespace tavra {

void *Key::s_pvSwigType = nullptr;

} // namespace tavra
