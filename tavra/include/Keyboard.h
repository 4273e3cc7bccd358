#pragma once
// The movie's keyboard: key-down and key-up events fired with the key record
// before the key is offered to the focused object.
#include "foundation/Event.h"
#include "foundation/EventArgument.h"
#include "tavra/include/Key.h"
#include "tavra/include/TavraExport.h"

extern template class TAVRA_API lodrin::event<void(const tavra::Key &)>;

namespace tavra {

class TAVRA_API Keyboard {
public:
    using KeyEvent = lodrin::event<void(const Key &)>;

    Keyboard() = default;
    Keyboard(const Keyboard &) = delete;
    Keyboard &operator=(const Keyboard &) = delete;
    ~Keyboard();

    lodrin::detail::ILuaEvent &GetOnKeyDown() noexcept { return onKeyDown; }
    lodrin::detail::ILuaEvent &GetOnKeyUp() noexcept { return onKeyUp; }

    // Script handlers get the key as a "Key" valid only during the call.
    KeyEvent onKeyDown;
    KeyEvent onKeyUp;

    static void *s_pvSwigType;
};

} // namespace tavra
