#pragma once
// The movie's pointer: the last position of mouse, swipe or button input and four
// events, each fired with the button and the position.
#include "foundation/Event.h"
#include "foundation/EventArgument.h"
#include "tavra/include/InputTypes.h"
#include "tavra/include/Point.h"
#include "tavra/include/TavraExport.h"

namespace lodrin {

// Scripts read the position from the mouse's x and y: a handler receives the
// button alone.
template <>
struct EventArgument<tavra::Point> {
    static constexpr int kPushed = 0;
    static void Push(const LuaStateRecord &, const tavra::Point &) {}
};

} // namespace lodrin

extern template class TAVRA_API lodrin::event<void(tavra::MouseButton::Value, tavra::Point)>;

namespace tavra {

class TAVRA_API Mouse {
public:
    using ButtonEvent = lodrin::event<void(MouseButton::Value, Point)>;

    Mouse() = default;
    Mouse(const Mouse &) = delete;
    Mouse &operator=(const Mouse &) = delete;
    ~Mouse();

    const Point &GetPosition() const noexcept { return m_position; }
    void SetPosition(const Point &position) noexcept { m_position = position; }
    int GetX() const noexcept { return m_position.x; }
    int GetY() const noexcept { return m_position.y; }

    lodrin::detail::ILuaEvent &GetOnDown() noexcept { return onDown; }
    lodrin::detail::ILuaEvent &GetOnUp() noexcept { return onUp; }
    lodrin::detail::ILuaEvent &GetOnDoubleClick() noexcept { return onDoubleClick; }
    lodrin::detail::ILuaEvent &GetOnMove() noexcept { return onMove; }

    ButtonEvent onDown;
    ButtonEvent onUp;
    // Never fired by the engine.
    ButtonEvent onDoubleClick;
    ButtonEvent onMove;

    static void *s_pvSwigType;

private:
    Point m_position;
};

} // namespace tavra
