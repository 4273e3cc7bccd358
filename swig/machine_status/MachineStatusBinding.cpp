// Script class "MachineStatus": the device status values as read-only
// attributes, each a registry value that keeps its machine-status object alive,
// and the next alarm and registry refresh.
#include "foundation/SwigBinding.h"
#include "services/machine_status/MachineStatus.h"
#include "services/machine_status/registryvalue/PlainConversions.h"
#include "swig/ServiceBindings.h"
#include "swig/machine_status/machine_statusluabindings.h"

namespace Trelin::swig {

// Binds one C++ status object to a script class whose attributes are mostly the object's own
// fields. Reading an attribute runs a getter made from a member pointer, which pushes the field's
// address together with a tie to the status object at stack index 1. DoNotShowWireless is the
// exception: its getter builds a new value that the script owns. The binding object registers with
// MachineStatusModule() during static initialisation, so it must exist before the module is
// opened. This function is empty because only the reference to it matters: it makes a linker take
// this object file from a static library.
void LinkMachineStatusBinding() {}

namespace {

using namespace lodrin::swig;
using Trelin::Services::DwordValue;
using Trelin::Services::MachineStatus;
using Trelin::Services::Time;

// Finds the type of a field from a pointer to it. The primary template is left undefined, so using
// it with anything but a data member of MachineStatus fails to compile.
template <class>
struct MemberOf;
// Matches a pointer to a field: for a field declared as DwordValue, V is deduced as DwordValue and
// Value names that type.
template <class V>
struct MemberOf<V MachineStatus::*> {
    using Value = V;
};

// Getter for one field, chosen by the member pointer P. As P is a template argument, each field
// gets a distinct function with the plain lua_CFunction signature, and the table needs no extra
// data for it.
template <auto P>
int ValueGetter(lua_State *L)
{
    // The lambda captures only L, since P is a compile-time constant. The int it returns is the
    // number of results on the Lua stack, here the one pushed value.
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<MachineStatus>(L);
        using V = typename MemberOf<decltype(P)>::Value;
        // The pushed pointer leads into the status object, so that object has to outlive it. The
        // last argument, 1, is the stack index of the object to keep alive: a script may drop its
        // status object and go on using a value it read from it. The descriptor follows the
        // field's exact type, so changing a field's type also changes the script class its value
        // gets.
        PushDependent(L, &(self->*P), Type<V>::descriptor, 1);
        return 1;
    });
}

// Shorthand for the attribute table below. It is a constant function pointer, so the table does
// not depend on the order of static initialisation to read it. It is unrelated to the Value type
// inside MemberOf.
template <auto P>
inline constexpr lua_CFunction Value = &ValueGetter<P>;

// A boolean setting that scripts read as the number 0 or 1: a plain DWORD value
// over the same registry value, owned by the script, rather than the boolean
// value seen through the wrong class.
int GetDoNotShowWireless(lua_State *L)
{
    // The difference matters to scripts: in Lua, true == 1 is false and the number 0 counts as
    // true, so a test written for the number would go wrong with a boolean.
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<MachineStatus>(L);
        // Takes key and name from the boolean field, so both address the same registry entry,
        // while the two Raw functions replace the boolean conversion. Each read of the attribute
        // allocates another object, so two reads give two separate values.
        auto *value = new DwordValue(self->DoNotShowWireless.GetKey(), self->DoNotShowWireless.GetName(),
                                     &Trelin::Services::RawDword, &Trelin::Services::ReplaceRawDword);
        // The final true hands the object to the script, which then deletes it through the
        // DwordValue class. No owner index is given, unlike in ValueGetter, because this object is
        // not part of the status object.
        PushObject(L, value, Type<DwordValue>::descriptor, true);
        return 1;
    });
}

// Called from a script as status:GetNextAlarm(time), with the status object at index 1 and a Time
// object at index 2. It is written by hand to refuse a missing Time before the service is called.
int GetNextAlarm(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<MachineStatus>(L);
        Time *time = OptionalObjectArg<Time>(L, 2);
        // OptionalObjectArg may give null, and time is dereferenced below, so null has to stop
        // here with an error about argument 2.
        if (!time)
            RaiseInvalidArgument(L, 2);
        // Only the success flag goes onto the stack, where any nonzero result becomes true. The
        // Time object is not pushed again, as the caller already holds it.
        lua_pushboolean(L, self->GetNextAlarm(*time));
        return 1;
    });
}

// Offered as a method on an object although the service function is static, so scripts write
// status:ForceRegistrySync().
int ForceRegistrySync(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // The result is dropped on purpose: the call is here to check the object argument, which
        // the static function below does not need.
        SelfArg<MachineStatus>(L);
        MachineStatus::ForceRegistrySync();
        // Zero results: the script gets no value back and cannot tell from the return what the
        // refresh did.
        return 0;
    });
}

// One attribute to a line, in the order of the class.
// clang-format off
const ClassBinding<MachineStatus> s_machineStatus(MachineStatusModule(), {
    .name = "MachineStatus",
    .pretty = "Trelin::Services::MachineStatus *",
    .constructor = Constructor<MachineStatus>,
    .destructor = DeleteObject<MachineStatus>,
    .methods = {
        {"GetNextAlarm", &GetNextAlarm},
        {"ForceRegistrySync", &ForceRegistrySync},
    },
    .attributes = {
        {"SystemVolume", Value<&MachineStatus::SystemVolume>, nullptr},
        {"RingVolume", Value<&MachineStatus::RingVolume>, nullptr},
        {"ScreenVolume", Value<&MachineStatus::ScreenVolume>, nullptr},
        {"KeyboardVolume", Value<&MachineStatus::KeyboardVolume>, nullptr},
        {"EventSoundsOn", Value<&MachineStatus::EventSoundsOn>, nullptr},
        {"RingMode", Value<&MachineStatus::RingMode>, nullptr},
        {"CurrentRingtonePath", Value<&MachineStatus::CurrentRingtonePath>, nullptr},
        {"ActiveProfile", Value<&MachineStatus::ActiveProfile>, nullptr},
        {"DisplayRotation", Value<&MachineStatus::DisplayRotation>, nullptr},
        {"MissedCalls", Value<&MachineStatus::MissedCalls>, nullptr},
        {"MobileOperator", Value<&MachineStatus::MobileOperator>, nullptr},
        {"SignalStrength", Value<&MachineStatus::SignalStrength>, nullptr},
        {"PhoneRadioOn", Value<&MachineStatus::PhoneRadioOn>, nullptr},
        {"IncomingCallRequest", Value<&MachineStatus::IncomingCallRequest>, nullptr},
        {"OutgoingCallRequest", Value<&MachineStatus::OutgoingCallRequest>, nullptr},
        {"CurrentCallNumber", Value<&MachineStatus::CurrentCallNumber>, nullptr},
        {"CurrentCallName", Value<&MachineStatus::CurrentCallName>, nullptr},
        {"AvailableNetwork", Value<&MachineStatus::AvailableNetwork>, nullptr},
        {"ConnectedNetwork", Value<&MachineStatus::ConnectedNetwork>, nullptr},
        {"DataRadioOn", Value<&MachineStatus::DataRadioOn>, nullptr},
        {"Cradled", Value<&MachineStatus::Cradled>, nullptr},
        {"CameraPresent", Value<&MachineStatus::CameraPresent>, nullptr},
        {"CameraActive", Value<&MachineStatus::CameraActive>, nullptr},
        {"WifiOn", Value<&MachineStatus::WifiOn>, nullptr},
        {"WifiConnected", Value<&MachineStatus::WifiConnected>, nullptr},
        {"BluetoothPresent", Value<&MachineStatus::BluetoothPresent>, nullptr},
        {"BluetoothStatus", Value<&MachineStatus::BluetoothStatus>, nullptr},
        {"FlightModeOff", Value<&MachineStatus::FlightModeOff>, nullptr},
        {"BatteryLife", Value<&MachineStatus::BatteryLife>, nullptr},
        {"BatteryCharging", Value<&MachineStatus::BatteryCharging>, nullptr},
        {"EmailUnread", Value<&MachineStatus::EmailUnread>, nullptr},
        {"SMSUnread", Value<&MachineStatus::SMSUnread>, nullptr},
        {"MMSUnread", Value<&MachineStatus::MMSUnread>, nullptr},
        {"VoicemailUnread", Value<&MachineStatus::VoicemailUnread>, nullptr},
        {"KeyboardPresent", Value<&MachineStatus::KeyboardPresent>, nullptr},
        {"CurrentTime", Value<&MachineStatus::CurrentTime>, nullptr},
        {"TimeZone", Value<&MachineStatus::TimeZone>, nullptr},
        {"TwentyFourHourTime", Value<&MachineStatus::TwentyFourHourTime>, nullptr},
        {"AlarmOn_0", Value<&MachineStatus::AlarmOn_0>, nullptr},
        {"AlarmOn_1", Value<&MachineStatus::AlarmOn_1>, nullptr},
        {"AlarmOn_2", Value<&MachineStatus::AlarmOn_2>, nullptr},
        {"AlarmTime_0", Value<&MachineStatus::AlarmTime_0>, nullptr},
        {"AlarmTime_1", Value<&MachineStatus::AlarmTime_1>, nullptr},
        {"AlarmTime_2", Value<&MachineStatus::AlarmTime_2>, nullptr},
        {"AlarmDays_0", Value<&MachineStatus::AlarmDays_0>, nullptr},
        {"AlarmDays_1", Value<&MachineStatus::AlarmDays_1>, nullptr},
        {"AlarmDays_2", Value<&MachineStatus::AlarmDays_2>, nullptr},
        {"AllDayAppointmentSubject", Value<&MachineStatus::AllDayAppointmentSubject>, nullptr},
        {"AllDayAppointmentLocation", Value<&MachineStatus::AllDayAppointmentLocation>, nullptr},
        {"AllDayAppointmentBusyStatus", Value<&MachineStatus::AllDayAppointmentBusyStatus>, nullptr},
        {"CurrentAppointmentSubject", Value<&MachineStatus::CurrentAppointmentSubject>, nullptr},
        {"CurrentAppointmentLocation", Value<&MachineStatus::CurrentAppointmentLocation>, nullptr},
        {"CurrentAppointmentStartTime", Value<&MachineStatus::CurrentAppointmentStartTime>, nullptr},
        {"CurrentAppointmentEndTime", Value<&MachineStatus::CurrentAppointmentEndTime>, nullptr},
        {"CurrentAppointmentBusyStatus", Value<&MachineStatus::CurrentAppointmentBusyStatus>, nullptr},
        {"NextAppointmentSubject", Value<&MachineStatus::NextAppointmentSubject>, nullptr},
        {"NextAppointmentLocation", Value<&MachineStatus::NextAppointmentLocation>, nullptr},
        {"NextAppointmentStartTime", Value<&MachineStatus::NextAppointmentStartTime>, nullptr},
        {"NextAppointmentEndTime", Value<&MachineStatus::NextAppointmentEndTime>, nullptr},
        {"VersionNumber", Value<&MachineStatus::VersionNumber>, nullptr},
        {"UpdateState", Value<&MachineStatus::UpdateState>, nullptr},
        {"DoNotShowInstallDialogOnLoad", Value<&MachineStatus::DoNotShowInstallDialogOnLoad>, nullptr},
        {"DoNotShowDownloadDialogOnLoad", Value<&MachineStatus::DoNotShowDownloadDialogOnLoad>, nullptr},
        {"Synchronizing", Value<&MachineStatus::Synchronizing>, nullptr},
        {"Locale", Value<&MachineStatus::Locale>, nullptr},
        {"DoNotShowWireless", &GetDoNotShowWireless, nullptr},
        {"PushMailOn", Value<&MachineStatus::PushMailOn>, nullptr},
        {"SyncConfigured", Value<&MachineStatus::SyncConfigured>, nullptr},
        {"HomeBackgroundPath", Value<&MachineStatus::HomeBackgroundPath>, nullptr},
        {"CachedBackgroundPath", Value<&MachineStatus::CachedBackgroundPath>, nullptr},
        {"FadeColor", Value<&MachineStatus::FadeColor>, nullptr},
        {"HomeLSKText", Value<&MachineStatus::HomeLSKText>, nullptr},
        {"HomeLSKPath", Value<&MachineStatus::HomeLSKPath>, nullptr},
        {"HomeLSKArguments", Value<&MachineStatus::HomeLSKArguments>, nullptr},
        {"HomeRSKText", Value<&MachineStatus::HomeRSKText>, nullptr},
        {"HomeRSKPath", Value<&MachineStatus::HomeRSKPath>, nullptr},
        {"HomeRSKArguments", Value<&MachineStatus::HomeRSKArguments>, nullptr},
        {"UlmoHomeZone", Value<&MachineStatus::UlmoHomeZone>, nullptr},
        {"UlmoHomeZoneString", Value<&MachineStatus::UlmoHomeZoneString>, nullptr},
        {"TesmarAndKrelHomeZone", Value<&MachineStatus::TesmarAndKrelHomeZone>, nullptr},
        {"TesmarAndKrelHomeZoneString", Value<&MachineStatus::TesmarAndKrelHomeZoneString>, nullptr},
        {"MoviNandFolder", Value<&MachineStatus::MoviNandFolder>, nullptr},
        {"IsSlideOut", Value<&MachineStatus::IsSlideOut>, nullptr},
        {"CaldrisBrowser", Value<&MachineStatus::CaldrisBrowser>, nullptr},
        {"CaldrisUrlPath", Value<&MachineStatus::CaldrisUrlPath>, nullptr},
        {"HideInternetBannerUrl", Value<&MachineStatus::HideInternetBannerUrl>, nullptr},
        {"Roaming", Value<&MachineStatus::Roaming>, nullptr},
        {"SimIdentity", Value<&MachineStatus::SimIdentity>, nullptr},
    },
});
// clang-format on

} // namespace

} // namespace Trelin::swig
