#pragma once
// How launch item records reach scripts. A record lives in its manager's list,
// which the next read of the manager may replace: the script's value of a record
// holds that list, so the record stays valid (showing the read it came from) for
// as long as the script keeps it.
#include "foundation/SwigBinding.h"
#include "services/launcher/LICollection.h"

#include <memory>
#include <new>
#include <vector>

namespace Trelin::swig {

template <class Item>
void ReleaseLaunchList(void *list)
{
    delete static_cast<std::shared_ptr<std::vector<Item>> *>(list);
}

// The list a collection of the launcher shows now; none for other collections.
template <class Item>
std::shared_ptr<std::vector<Item>> ListOf(ICollection<Item> *collection)
{
    auto *launch = dynamic_cast<Qxv::Services::Launcher::LICollection<Item> *>(collection);
    return launch ? launch->GetList() : nullptr;
}

// A not-owned value of the record that keeps the value at ownerIndex alive and
// holds the list the record is in; nil for null.
template <class Item>
void PushRecord(lua_State *L, const Item *record, std::shared_ptr<std::vector<Item>> list, int ownerIndex)
{
    using namespace lodrin::swig;
    if (!record) {
        lua_pushnil(L);
        return;
    }
    Value *v = PushDependent(L, const_cast<Item *>(record), Type<Item>::descriptor, ownerIndex);
    if (!v || !list)
        return;
    auto *held = new (std::nothrow) std::shared_ptr<std::vector<Item>>(std::move(list));
    if (!held)
        return;
    // Collecting the value drops the list, never the record.
    v->owned = 1;
    v->release = &ReleaseLaunchList<Item>;
    v->releaseData = held;
}

} // namespace Trelin::swig
