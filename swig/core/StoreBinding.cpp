// Script class "Store": the settings store, reached through the application.
// Values come as counted references; the class has no constructor.
#include "foundation/ILuaEvent.h"
#include "foundation/SwigBinding.h"
#include "services/machine_status/Store.h"
#include "swig/core/trelinluabindings.h"

namespace {

using namespace lodrin::swig;
using Bstrlib::BString;
using Trelin::Services::Store;

// The setting's change event; nil when the store gives none.
lodrin::detail::ILuaEvent *GetValueChangedEvent(Store &store, std::int32_t lifetime, const BString &name)
{
    auto *event = store.GetValueChangedEvent(lifetime, name);
    return event ? &event->GetScriptFace() : nullptr;
}

// The table reads as a table.
// clang-format off
const ClassBinding<Store> s_store(Trelin::swig::CoreModule(), {
    .name = "Store",
    .pretty = "Trelin::Services::Store *",
    .methods = {
        {"SetStringValue", Method<&Store::SetStringValue>},
        {"GetStringValue", Method<&Store::GetStringValue>},
        {"SetIntValue", Method<&Store::SetIntValue>},
        {"GetIntValue", Method<&Store::GetIntValue>},
        {"DeleteValue", Method<&Store::DeleteValue>},
        {"GetValueChangedEvent", Function<&GetValueChangedEvent>},
    },
});
// clang-format on

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkStoreBinding() {}
