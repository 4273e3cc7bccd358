#pragma once
// The engine's own event signatures: how their script handlers hand the engine's
// value types to scripts, and the instantiations compiled once in the engine.
// Value types push as typed values of their script class once a module binds
// that class; until then (and for types no script class describes) as nil.
#include "foundation/Event.h"
#include "foundation/Fixed.h"
#include "tavra/include/Color.h"
#include "tavra/include/Rect.h"
#include "tavra/include/RectF.h"
#include "tavra/include/Size.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/Vector2.h"
#include "tavra/include/Vector3.h"

namespace lodrin {

// The number the value stands for.
template <>
struct TAVRA_API EventArgument<fixed> {
    static void Push(const LuaStateRecord &record, fixed value);
};

// No script class describes these: nil.
template <>
struct TAVRA_API EventArgument<tavra::Size> {
    static void Push(const LuaStateRecord &record, const tavra::Size &value);
};
template <>
struct TAVRA_API EventArgument<tavra::Rect> {
    static void Push(const LuaStateRecord &record, const tavra::Rect &value);
};

// A typed value referring to the handler's argument, not owned.
template <>
struct TAVRA_API EventArgument<tavra::Vector2> {
    static void Push(const LuaStateRecord &record, const tavra::Vector2 &value);
};
template <>
struct TAVRA_API EventArgument<tavra::Vector3> {
    static void Push(const LuaStateRecord &record, const tavra::Vector3 &value);
};
template <>
struct TAVRA_API EventArgument<tavra::RectF> {
    static void Push(const LuaStateRecord &record, const tavra::RectF &value);
};
template <>
struct TAVRA_API EventArgument<tavra::Color> {
    static void Push(const LuaStateRecord &record, const tavra::Color &value);
};

} // namespace lodrin

namespace tavra {

// The change event of a property of value type T.
template <class T>
using ValueChangedEvent = lodrin::event<void(const T &)>;

} // namespace tavra

extern template class TAVRA_API lodrin::event<void(const bool &)>;
extern template class TAVRA_API lodrin::event<void(const int &)>;
extern template class TAVRA_API lodrin::event<void(const lodrin::fixed &)>;
extern template class TAVRA_API lodrin::event<void(const Bstrlib::BString &)>;
extern template class TAVRA_API lodrin::event<void(const tavra::Size &)>;
extern template class TAVRA_API lodrin::event<void(const tavra::Rect &)>;
extern template class TAVRA_API lodrin::event<void(const tavra::Vector2 &)>;
extern template class TAVRA_API lodrin::event<void(const tavra::Vector3 &)>;
extern template class TAVRA_API lodrin::event<void(const tavra::RectF &)>;
extern template class TAVRA_API lodrin::event<void(const tavra::Color &)>;
