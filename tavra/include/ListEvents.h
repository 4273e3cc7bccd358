#pragma once
// How the list generators' events hand their arguments to scripts, and the
// event instantiations the engine compiles once for them.
#include "foundation/BString.h"
#include "foundation/Event.h"
#include "platform/script/Script.h"
#include "tavra/include/IListItem.h"
#include "tavra/include/TavraExport.h"
#include "tavra/include/Vector3F.h"

namespace lodrin {

// An element reached by pointer: its number, 0 when it is missing.
template <>
struct EventArgument<const int *> {
    static void Push(const LuaStateRecord &record, const int *value)
    {
        platform::script::PushInteger(record.state, value ? *value : 0);
    }
};

// An element reached by pointer: its text, an empty one when it is missing.
template <>
struct EventArgument<const Bstrlib::BString *> {
    static void Push(const LuaStateRecord &record, const Bstrlib::BString *value)
    {
        platform::script::PushString(record.state, value ? value->view() : std::u16string_view());
    }
};

// A vector of the emitter: a Vector3F value referring to it, not owned.
template <>
struct TAVRA_API EventArgument<tavra::Vector3F *> {
    static void Push(const LuaStateRecord &record, const tavra::Vector3F *value);
};
template <>
struct EventArgument<const tavra::Vector3F *> : EventArgument<tavra::Vector3F *> {};

} // namespace lodrin

extern template class TAVRA_API lodrin::event<void(const int *, tavra::IListItem *)>;
extern template class TAVRA_API lodrin::event<void(const Bstrlib::BString *, tavra::IListItem *)>;
