// Script classes of the communications settings: "SettingsItem",
// "ICollectionSettingsItem", "SettingsItemCollection", "SettingsItemManager",
// "vectorSettingsRequirementsValue" and the settings-item generators.
#include "foundation/SwigBinding.h"
#include "services/machine_status/SettingsItemManager.h"
#include "swig/DependentEvent.h"
#include "swig/ServiceBindings.h"
#include "swig/VectorBinding.h"
#include "swig/machine_status/machine_statusluabindings.h"

#include <stdexcept>
#include <vector>

namespace Trelin::swig {

// Gives scripts the settings items, the requirements list inside each one, and a manager that
// lists them and reports whether they are enabled. The manager passes on a counted collection; an
// item's requirements are reached through a handle to the item's own vector, not a copy. The
// vector methods translate between enumeration values and Lua numbers and check positions before
// touching an element. The empty function is there to be referenced, which keeps these static
// registrations in the link.
void LinkMachineStatusSettingsBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::Services::CommunicationsSettings::SettingsItem;
using Trelin::Services::CommunicationsSettings::SettingsItemCollection;
using Trelin::Services::CommunicationsSettings::SettingsItemManager;
using Trelin::Services::CommunicationsSettings::SettingsRequirements;
using Trelin::Services::CommunicationsSettings::SettingType;
using Requirements = std::vector<SettingsRequirements::Value>;

int GetAllSettingsItems(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // The collection's reference moves from the smart pointer to the script value, and
        // ReleaseCounted in s_collection gives it back later.
        PushAdopted(L, SelfArg<SettingsItemManager>(L)->GetAllSettingsItems().detach());
        return 1;
    });
}

// The list belongs to the item: its handle keeps the item's script object alive.
int GetRequirements(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // Pushes the address of the item's vector, so push_back or clear on the handle changes the
        // item itself, even though the attribute has no setter.
        PushDependent(L, &SelfArg<SettingsItem>(L)->Requirements, Type<Requirements>::descriptor, 1);
        return 1;
    });
}

// Reads a position from the stack and checks it against the list. Positions start at 0, unlike in
// Lua tables: a list of 3 accepts 0, 1 and 2, and an empty list accepts none.
size_t IndexArg(lua_State *L, int idx, const Requirements &list, const char *what)
{
    // The unsigned cast lets one comparison catch negative positions too: -1 becomes 4294967295,
    // which fails the size test below.
    const auto index = static_cast<uint32_t>(platform::script::ToInteger(L, idx));
    if (index >= list.size())
        throw std::out_of_range(what);
    return index;
}

int PushBack(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<Requirements>(L);
        // The list is at index 1 and the new value at index 2, given as a number and cast to the
        // enumeration.
        self->push_back(static_cast<SettingsRequirements::Value>(platform::script::ToInteger(L, 2)));
        return 0;
    });
}

// nil for an empty list.
template <bool First>
int End(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<Requirements>(L);
        // front() and back() are undefined on an empty vector, so this test has to come first.
        if (self->empty())
            lua_pushnil(L);
        else
            PushInteger16(L, First ? self->front() : self->back());
        return 1;
    });
}

int GetItem(lua_State *L)
{
    // IndexGuard stands in for Guard here because IndexArg throws std::out_of_range; the text
    // passed to it names the operation that failed.
    return IndexGuard(L, [L]() -> int {
        auto *self = SelfArg<Requirements>(L);
        PushInteger16(L, (*self)[IndexArg(L, 2, *self, "in vector::__getitem__()")]);
        return 1;
    });
}

int SetItem(lua_State *L)
{
    return IndexGuard(L, [L]() -> int {
        auto *self = SelfArg<Requirements>(L);
        // The position is checked before anything is written, so a bad one leaves the list
        // unchanged. Only existing elements can be replaced; the list grows through push_back.
        const size_t index = IndexArg(L, 2, *self, "in vector::__setitem__()");
        (*self)[index] = static_cast<SettingsRequirements::Value>(platform::script::ToInteger(L, 3));
        return 0;
    });
}

const GeneratorBinding<SettingsItem> s_generators(MachineStatusModule(), {
    .collection = "ICollectionSettingsItem",
    .collectionPretty = "ICollection<Trelin::Services::CommunicationsSettings::SettingsItem > *",
    .base = "ItemGeneratorBaseSettingsItem",
    .basePretty = "tavra::ItemGeneratorBase<Trelin::Services::CommunicationsSettings::SettingsItem > *",
    .library = "LibraryGeneratorSettingsItem",
    .libraryPretty = "tavra::LibraryGenerator<Trelin::Services::CommunicationsSettings::SettingsItem > *",
    .serviceArguments = true,
});

// Methods that read or write an element are written in this file because of the enumeration
// conversion; the others use the shared vector helpers.
const ClassBinding<Requirements> s_requirements(MachineStatusModule(), {
    .name = "vectorSettingsRequirementsValue",
    .pretty = "std::vector<Trelin::Services::CommunicationsSettings::SettingsRequirements::Value > *",
    .destructor = DeleteObject<Requirements>,
    .methods = {
        {"size", &VectorSize<Requirements>},
        {"max_size", &VectorMaxSize<Requirements>},
        {"empty", &VectorEmpty<Requirements>},
        {"clear", &VectorClear<Requirements>},
        {"push_back", &PushBack},
        {"pop_back", &VectorPopBack<Requirements>},
        {"front", &End<true>},
        {"back", &End<false>},
        {"__getitem", &GetItem},
        {"__setitem", &SetItem},
    },
});

const ClassBinding<SettingsItem> s_item(MachineStatusModule(), {
    .name = "SettingsItem",
    .pretty = "Trelin::Services::CommunicationsSettings::SettingsItem *",
    .constructor = Constructor<SettingsItem>,
    .destructor = DeleteObject<SettingsItem>,
    .attributes = {
        {"Type", FieldGet<&SettingsItem::Type>, nullptr},
        {"Requirements", &GetRequirements, nullptr},
    },
    .scriptType = &SettingsItem::s_pvSwigType,
});

// Released, not deleted, because it is reference-counted. The base text repeats collectionPretty
// of s_generators.
const ClassBinding<SettingsItemCollection> s_collection(MachineStatusModule(), {
    .name = "SettingsItemCollection",
    .pretty = "Trelin::Services::CommunicationsSettings::SettingsItemCollection *",
    .destructor = &ReleaseCounted<SettingsItemCollection>,
    .bases = {Base<SettingsItemCollection, ICollection<SettingsItem>>(
        "ICollection<Trelin::Services::CommunicationsSettings::SettingsItem > *")},
});

// The event is a member of the manager, hence DependentEvent, and its null setter keeps scripts
// from replacing it.
const ClassBinding<SettingsItemManager> s_manager(MachineStatusModule(), {
    .name = "SettingsItemManager",
    .pretty = "Trelin::Services::CommunicationsSettings::SettingsItemManager *",
    .constructor = Constructor<SettingsItemManager>,
    .destructor = DeleteObject<SettingsItemManager>,
    .methods = {
        {"GetAllSettingsItems", &GetAllSettingsItems},
        {"GetEnabled", Method<&SettingsItemManager::GetEnabled>},
    },
    .attributes = {{"OnEnabledChanged", DependentEvent<&SettingsItemManager::OnEnabledChanged>, nullptr}},
});

} // namespace

} // namespace Trelin::swig
