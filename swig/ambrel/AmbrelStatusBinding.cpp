// Script class "AmbrelStatus": the operator edition's settings as read-only
// attributes, each the registry value itself (borrowed from the status object),
// and the registry-value classes they are seen through.
#include "foundation/SwigBinding.h"
#include "operators/ambrel/AmbrelStatus.h"
#include "swig/RegistryValueBinding.h"
#include "swig/ServiceBindings.h"
#include "swig/ambrel/ambrelluabindings.h"

#include <new>

namespace Trelin::swig {

// Keeps this file in the program through the call in OpenAmbrelModule; without it the linker could
// drop AmbrelStatus and its registry-value classes.
void LinkAmbrelStatusBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::Operators::Ambrel::AmbrelStatus;
using Trelin::Operators::Ambrel::ClockTypes;
using Trelin::Services::MachineStatus;

// Left undefined on purpose: only a pointer to a member of AmbrelStatus matches the specialisation
// below. A member declared in MachineStatus has a different pointer type, even when named through
// AmbrelStatus, and would not compile in ValueGetter.
template <class>
struct MemberOf;
template <class V>
struct MemberOf<V AmbrelStatus::*> {
    using Value = V;
};

// One getter for every setting: P is the member pointer, and its type, taken apart by MemberOf,
// picks the script class the value is shown as.
template <auto P>
int ValueGetter(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<AmbrelStatus>(L);
        using V = typename MemberOf<decltype(P)>::Value;
        // The address lies inside the status object, so the false flag is essential: the
        // registry-value classes have a deleting destructor, and an owning script value would
        // delete a member of a live object. The pushed value is good only as long as the status
        // object lives.
        PushObject(L, &(self->*P), Type<V>::descriptor, false);
        return 1;
    });
}

template <auto P>
inline constexpr lua_CFunction Value = &ValueGetter<P>;

int New(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *status = new (std::nothrow) AmbrelStatus();
        // Here the flag is true, as the script made this object and its value has to delete it.
        PushObject(L, status, Type<AmbrelStatus>::descriptor, true);
        return 1;
    });
}

// ValueGetter pushes settings through the descriptor of their exact type, so each combination of
// stored and script type among the settings needs a registration. A setting with a new combination
// needs a further class here.
const RegistryValueClass<std::uint32_t, ClockTypes::Value> s_clockType(
    AmbrelModule(), "registryvalue_unsignedint_clocktypes_value",
    "Trelin::Services::RegistryValue<unsigned int,Trelin::Operators::Ambrel::ClockTypes::Value > *");
const RegistryValueClass<std::uint32_t, int> s_int(AmbrelModule(), "registryvalue_unsignedint_int",
                                                   "Trelin::Services::RegistryValue<unsigned int,int > *");
const RegistryValueClass<Bstrlib::BString, Bstrlib::BString> s_string(
    AmbrelModule(), "registryvalue_string", "Trelin::Services::RegistryValue<Trelin::string > *");
const RegistryValueClass<std::uint32_t, std::uint32_t> s_uint(AmbrelModule(), "registryvalue_unsignedint",
                                                              "Trelin::Services::RegistryValue<unsigned int > *");

// The null setters stop a script from replacing a setting, not from changing it: assigning to
// RunPush raises, while assigning to RunPush.Value goes to the registry value's SetValue. Members
// of the machine-status base are not repeated, as they come through the base entry.
const ClassBinding<AmbrelStatus> s_status(AmbrelModule(), {
    .name = "AmbrelStatus",
    .pretty = "Trelin::Operators::Ambrel::AmbrelStatus *",
    .constructor = &New,
    .destructor = DeleteObject<AmbrelStatus>,
    .attributes = {
        {"ClockType", Value<&AmbrelStatus::ClockType>, nullptr},
        {"AnalogXPosition", Value<&AmbrelStatus::AnalogXPosition>, nullptr},
        {"AnalogYPosition", Value<&AmbrelStatus::AnalogYPosition>, nullptr},
        {"DigitalXPosition", Value<&AmbrelStatus::DigitalXPosition>, nullptr},
        {"DigitalYPosition", Value<&AmbrelStatus::DigitalYPosition>, nullptr},
        {"CallPlanPath", Value<&AmbrelStatus::CallPlanPath>, nullptr},
        {"CallPlanArguments", Value<&AmbrelStatus::CallPlanArguments>, nullptr},
        {"DeviceStatusPath", Value<&AmbrelStatus::DeviceStatusPath>, nullptr},
        {"DeviceStatusArguments", Value<&AmbrelStatus::DeviceStatusArguments>, nullptr},
        {"HomeSettingsPath", Value<&AmbrelStatus::HomeSettingsPath>, nullptr},
        {"HomeSettingsArguments", Value<&AmbrelStatus::HomeSettingsArguments>, nullptr},
        {"SearchPath", Value<&AmbrelStatus::SearchPath>, nullptr},
        {"SearchArguments", Value<&AmbrelStatus::SearchArguments>, nullptr},
        {"RecentEventsPath", Value<&AmbrelStatus::RecentEventsPath>, nullptr},
        {"RecentEventsArguments", Value<&AmbrelStatus::RecentEventsArguments>, nullptr},
        {"RunPush", Value<&AmbrelStatus::RunPush>, nullptr},
    },
    .bases = {Base<AmbrelStatus, MachineStatus>("Trelin::Services::MachineStatus *")},
});

} // namespace

} // namespace Trelin::swig
