/*
 * Hands a Vector3F event argument to Lua as a script object, and instantiates the list events and
 * the SWIG type pointers of the list interfaces.
 */
#include "tavra/include/ListEvents.h"

#include "foundation/SwigBinding.h"
#include "tavra/include/IGenerator.h"
#include "tavra/include/IItemGenerator.h"
#include "tavra/include/IItemHost.h"
#include "tavra/include/ISequentialItemGenerator.h"

namespace lodrin {

void EventArgument<tavra::Vector3F *>::Push(const LuaStateRecord &record, const tavra::Vector3F *value)
{
    // The script object takes a non-const pointer, hence the cast; it is built on the caller's
    // value, not on a copy.
    SwigScriptObject{swig::Type<tavra::Vector3F>::descriptor, const_cast<tavra::Vector3F *>(value), 0}.Push(
        record.state);
}

} // namespace lodrin

template class lodrin::event<void(tavra::IListItem *)>;
template class lodrin::event<void(const int *, tavra::IListItem *)>;
template class lodrin::event<void(const Bstrlib::BString *, tavra::IListItem *)>;

namespace tavra {

void *IItemHost::s_pvSwigType = nullptr;
void *IGenerator::s_pvSwigType = nullptr;
void *IItemGenerator::s_pvSwigType = nullptr;
void *ISequentialItemGenerator::s_pvSwigType = nullptr;

} // namespace tavra
