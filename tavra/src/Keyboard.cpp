/*
 * Emits the key event template's code here, beside the keyboard's destructor.
 */
#include "tavra/include/Keyboard.h"

template class lodrin::event<void(const tavra::Key &)>;

namespace tavra {

void *Keyboard::s_pvSwigType = nullptr;

Keyboard::~Keyboard() = default;

} // namespace tavra
