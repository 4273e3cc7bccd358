/*
 * Instantiates the mouse button event and defines Mouse's out-of-line members.
 */
#include "tavra/include/Mouse.h"

template class lodrin::event<void(tavra::MouseButton::Value, tavra::Point)>;

namespace tavra {

void *Mouse::s_pvSwigType = nullptr;

Mouse::~Mouse() = default;

} // namespace tavra
