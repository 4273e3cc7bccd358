/*
 * Registers the device-status enumerations, their constants and one function in the script module,
 * and opens that module on a Lua state. The constants at namespace scope do the registering: each
 * passes MachineStatusModule() to its constructor, so the work happens during static
 * initialisation, before a script asks for the module. All of them share that one module object.
 * OpenMachineStatusModule later calls the link functions of the other binding files and then opens
 * the module, so it must run after static initialisation.
 */
#include "swig/machine_status/machine_statusluabindings.h"

#include "foundation/SwigBinding.h"
#include "services/machine_status/BluetoothConnectionStatus.h"
#include "services/machine_status/BusyStatus.h"
#include "services/machine_status/MachineStatus.h"
#include "services/machine_status/NetworkType.h"
#include "services/machine_status/Profile.h"
#include "services/machine_status/RingModeType.h"
#include "services/machine_status/SettingType.h"
#include "services/machine_status/SettingsRequirements.h"
#include "services/machine_status/VolumeLevel.h"
#include "swig/ServiceBindings.h"

namespace Trelin::swig {

// Handing out a reference lets all bindings add to the same object. A namespace-scope module could
// still be unconstructed when another file registers, because C++ sets no order of initialisation
// between source files.
lodrin::swig::Module &MachineStatusModule()
{
    // Made on first use: binding files register during static initialisation.
    static lodrin::swig::Module module("machine_status_svc");
    return module;
}

namespace {

using namespace lodrin::swig;
using namespace Trelin::Services;
using CommunicationsSettings::SettingsRequirements;
using CommunicationsSettings::SettingType;

// Defined first, so it registers before the enumerations below: constants within one file
// initialise in the order of their definitions.
const CommonServiceClasses s_common(MachineStatusModule());

// The enumerations' own classes carry no members; scripts use the constants.
template <class E>
struct EnumerationClass {
    // The template argument picks the C++ type, but both names have to be passed in, since the
    // template cannot derive them from E.
    EnumerationClass(const char *name, const char *pretty)
        : binding(MachineStatusModule(), {.name = name, .pretty = pretty})
    {
    }
    // Held by value, so the binding lives as long as the namespace-scope constant around it.
    ClassBinding<E> binding;
};

// The second name is the fully qualified C++ type followed by " *", the same form that the class
// bindings use.
const EnumerationClass<NetworkType> s_networkType("NetworkType", "Trelin::Services::NetworkType *");
const EnumerationClass<BluetoothConnectionStatus> s_bluetooth("BluetoothConnectionStatus",
                                                              "Trelin::Services::BluetoothConnectionStatus *");
const EnumerationClass<VolumeLevel> s_volumeLevel("VolumeLevel", "Trelin::Services::VolumeLevel *");
const EnumerationClass<RingModeType> s_ringMode("RingModeType", "Trelin::Services::RingModeType *");
const EnumerationClass<BusyStatus> s_busy("BusyStatus", "Trelin::Services::BusyStatus *");
const EnumerationClass<Profile> s_profile("Profile", "Trelin::Services::Profile *");
const EnumerationClass<SettingType> s_settingType("SettingType",
                                                  "Trelin::Services::CommunicationsSettings::SettingType *");
const EnumerationClass<SettingsRequirements> s_requirements(
    "SettingsRequirements", "Trelin::Services::CommunicationsSettings::SettingsRequirements *");

// The values are literals, not taken from the enumerations, so a change in a service header must
// be repeated here by hand. Numbering restarts at 0 for each enumeration and need not be dense:
// SettingsRequirements goes from 1 to 3 with no constant for 2. Profile has no None entry; its 0
// is Normal.
const ConstantBinding s_constants(MachineStatusModule(), {
    {"NetworkType_None", 0}, {"NetworkType_CSD", 1}, {"NetworkType_GPRS", 2}, {"NetworkType_EDGE", 3},
    {"NetworkType_RTT", 4}, {"NetworkType_EVDO", 5}, {"NetworkType_EVDV", 6}, {"NetworkType_UMTS", 7},
    {"NetworkType_HSDPA", 8},
    {"BluetoothConnectionStatus_None", 0}, {"BluetoothConnectionStatus_Off", 1},
    {"BluetoothConnectionStatus_Connectable", 2}, {"BluetoothConnectionStatus_Discoverable", 3},
    {"VolumeLevel_None", 0}, {"VolumeLevel_Mute", 1}, {"VolumeLevel_Soft", 2}, {"VolumeLevel_Loud", 3},
    {"RingModeType_None", 0}, {"RingModeType_Silent", 1}, {"RingModeType_Ring", 2}, {"RingModeType_Vibrate", 3},
    {"RingModeType_VibrateThenRing", 4}, {"RingModeType_VibrateAndRing", 5}, {"RingModeType_IncreasingRing", 6},
    {"RingModeType_RingOnce", 7},
    {"BusyStatus_None", 0}, {"BusyStatus_Busy", 1}, {"BusyStatus_Free", 2}, {"BusyStatus_OutOfOffice", 3},
    {"BusyStatus_Tentative", 4},
    {"Profile_Normal", 0}, {"Profile_Silent", 1}, {"Profile_Vibrate", 2}, {"Profile_Automatic", 3},
    {"SettingType_NONE", 0}, {"SettingType_AirplaneMode", 1}, {"SettingType_Phone", 2}, {"SettingType_Bluetooth", 3},
    {"SettingType_WiFi", 4}, {"SettingType_DataConnections", 5}, {"SettingType_MicrosoftPush", 6},
    {"SettingsRequirements_AirplaneModeOff", 0}, {"SettingsRequirements_InternetAccess", 1},
    {"SettingsRequirements_CellularRadioOn", 3},
});

// A free function of the module, so a script calls it without an object.
const FunctionBinding s_phoneNumber(MachineStatusModule(), "MachineStatus_GetPhoneNumber",
                                    Function<&MachineStatus::GetPhoneNumber>);

} // namespace

int OpenMachineStatusModule(lua_State *state)
{
    // Each call refers to a symbol in another binding file. When the bindings sit in a static
    // library, that reference makes the linker keep the file, and with it the constants that
    // register its classes.
    LinkMachineStatusRegistryValueBinding();
    LinkMachineStatusBinding();
    LinkMachineStatusRingtonesBinding();
    LinkMachineStatusSettingsBinding();
    // Registrations belong to the process, while the state is given anew on each call.
    MachineStatusModule().Open(state);
    return 0;
}

} // namespace Trelin::swig
