// The registry-value script classes ("registryvalue_unsignedint" and the rest):
// GetValue, SetValue, GetExists and the attributes Value, Exists and
// OnValueChanged, with each class's conversion of its value.
#include "foundation/SwigBinding.h"
#include "services/machine_status/MachineStatus.h"
#include "swig/DependentEvent.h"
#include "swig/ServiceBindings.h"
#include "swig/machine_status/machine_statusluabindings.h"

#include <type_traits>

namespace Trelin::swig {

void LinkMachineStatusRegistryValueBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::Services::RegistryValue;
using Trelin::Services::Time;

template <class U>
void PushValue(lua_State *L, U value)
{
    if constexpr (std::is_same_v<U, bool>)
        lua_pushboolean(L, value);
    else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>)
        PushInteger16(L, static_cast<std::int64_t>(value));
    else if constexpr (std::is_same_v<U, Bstrlib::BString>)
        ValueConvert<Bstrlib::BString>::Push(L, value);
    else
        PushResult(L, std::move(value));  // a copy the script owns
}

template <class U>
U ReadValue(lua_State *L, int idx)
{
    if constexpr (std::is_same_v<U, bool>) {
        return lua_toboolean(L, idx) != 0;
    } else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
        return static_cast<U>(platform::script::ToInteger(L, idx));
    } else if constexpr (std::is_same_v<U, Bstrlib::BString>) {
        return ValueConvert<Bstrlib::BString>::Get(L, idx);
    } else {
        const U *value = OptionalObjectArg<U>(L, idx);
        if (!value)
            RaiseInvalidArgument(L, idx);
        return *value;
    }
}

template <class T, class U>
int GetValue(lua_State *L)
{
    return Guard(L, [L]() -> int {
        PushValue<U>(L, SelfArg<RegistryValue<T, U>>(L)->GetValue());
        return 1;
    });
}

template <class T, class U>
int SetValue(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<RegistryValue<T, U>>(L);
        self->SetValue(ReadValue<U>(L, 2));
        return 0;
    });
}

template <class T, class U>
struct RegistryValueClass {
    RegistryValueClass(const char *name, const char *pretty)
        : binding(MachineStatusModule(), {
              .name = name,
              .pretty = pretty,
              .destructor = DeleteObject<RegistryValue<T, U>>,
              .methods = {
                  {"GetValue", &GetValue<T, U>},
                  {"SetValue", &SetValue<T, U>},
                  {"GetExists", Method<&RegistryValue<T, U>::GetExists>},
              },
              .attributes = {
                  {"Value", &GetValue<T, U>, &SetValue<T, U>},
                  {"Exists", Method<&RegistryValue<T, U>::GetExists>, nullptr},
                  {"OnValueChanged", DependentEvent<&RegistryValue<T, U>::OnValueChanged>, nullptr},
              },
          })
    {
    }
    ClassBinding<RegistryValue<T, U>> binding;
};

using namespace Trelin::Services;
using Data = BinaryRegistryData;

const TypeDeclaration<Time> s_time(MachineStatusModule(), "Trelin::Services::Time *");
const TypeDeclaration<tavra::Color> s_color(MachineStatusModule(), "tavra::Color *");

const RegistryValueClass<std::uint32_t, std::uint32_t> s_uint("registryvalue_unsignedint",
                                                              "Trelin::Services::RegistryValue<unsigned int > *");
const RegistryValueClass<std::uint32_t, bool> s_bool("registryvalue_unsignedint_bool",
                                                     "Trelin::Services::RegistryValue<unsigned int,bool > *");
const RegistryValueClass<std::uint32_t, int> s_int("registryvalue_unsignedint_int",
                                                   "Trelin::Services::RegistryValue<unsigned int,int > *");
const RegistryValueClass<std::uint32_t, NetworkType::Value> s_network(
    "registryvalue_unsignedint_networktype_value",
    "Trelin::Services::RegistryValue<unsigned int,Trelin::Services::NetworkType::Value > *");
const RegistryValueClass<std::uint32_t, BluetoothConnectionStatus::Value> s_bluetooth(
    "registryvalue_unsignedint_bluetoothconnectionstatus_value",
    "Trelin::Services::RegistryValue<unsigned int,Trelin::Services::BluetoothConnectionStatus::Value > *");
const RegistryValueClass<Bstrlib::BString, RingModeType::Value> s_ringMode(
    "registryvalue_string_ringmodetype_value",
    "Trelin::Services::RegistryValue<Trelin::string,Trelin::Services::RingModeType::Value > *");
const RegistryValueClass<std::uint32_t, BusyStatus::Value> s_busy(
    "registryvalue_unsignedint_busystatus_value",
    "Trelin::Services::RegistryValue<unsigned int,Trelin::Services::BusyStatus::Value > *");
const RegistryValueClass<std::uint32_t, VolumeLevel::Value> s_volume(
    "registryvalue_unsignedint_volumelevel_value",
    "Trelin::Services::RegistryValue<unsigned int,Trelin::Services::VolumeLevel::Value > *");
const RegistryValueClass<Bstrlib::BString, Bstrlib::BString> s_string(
    "registryvalue_string", "Trelin::Services::RegistryValue<Trelin::string > *");
const RegistryValueClass<Data, Time> s_time2(
    "registryvalue_binaryregistrydata_time",
    "Trelin::Services::RegistryValue<Trelin::Services::BinaryRegistryData,Trelin::Services::Time > *");
const RegistryValueClass<Data, unsigned char> s_byte(
    "registryvalue_binaryregistrydata_unsignedchar",
    "Trelin::Services::RegistryValue<Trelin::Services::BinaryRegistryData,unsigned char > *");
const RegistryValueClass<Data, bool> s_binaryBool(
    "registryvalue_binaryregistrydata_bool",
    "Trelin::Services::RegistryValue<Trelin::Services::BinaryRegistryData,bool > *");
const RegistryValueClass<Bstrlib::BString, Profile::Value> s_profile(
    "registryvalue_string_profile_value",
    "Trelin::Services::RegistryValue<Trelin::string,Trelin::Services::Profile::Value > *");
const RegistryValueClass<std::uint32_t, tavra::Color> s_colorValue(
    "registryvalue_color", "Trelin::Services::RegistryValue<unsigned int,tavra::Color > *");

} // namespace

} // namespace Trelin::swig
