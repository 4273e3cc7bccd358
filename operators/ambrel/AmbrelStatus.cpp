/*
 * Ties each setting to a registry key, a value name and the functions that convert between the raw
 * and the script-side value. Two key objects, one for the user and one for the machine, are shared
 * by the values built on them. The conversions here cover the clock type and the signed positions;
 * strings and the push flag use the common ones.
 */
#include "operators/ambrel/AmbrelStatus.h"

#include "services/machine_status/registryvalue/PlainConversions.h"

namespace Trelin::Operators::Ambrel {
namespace {

using Bstrlib::BString;
using platform::registry::HKEY_CURRENT_USER;
using platform::registry::HKEY_LOCAL_MACHINE;
using Services::RawDword;
using Services::RawString;
using Services::ReplaceRawDword;

// A clock type the page does not know falls back to the analog clock.
ClockTypes::Value ClockTypeFromRaw(const std::uint32_t &raw)
{
    // The raw value is unsigned, so one upper bound is enough: 2 gives None, while 3 and
    // 0xFFFFFFFF both give Analog.
    return raw <= ClockTypes::None ? static_cast<ClockTypes::Value>(raw) : ClockTypes::Analog;
}

int IntFromRaw(const std::uint32_t &raw)
{
    // Positions may be negative although the registry holds an unsigned number: 0xFFFFFFF6 reads
    // as -10.
    return static_cast<int>(raw);
}

// The inverse of IntFromRaw: -10 is stored as 0xFFFFFFF6. The old raw value is ignored, since a
// position fills the whole number and has no other bits to preserve.
std::uint32_t IntToRaw(const std::uint32_t &, const int &value)
{
    return static_cast<std::uint32_t>(value);
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here. The
// two keys must therefore stay declared ahead of the values, which receive them as arguments. The
// values that scripts cannot write have null where the others pass their writing function.
AmbrelStatus::AmbrelStatus()
    : m_userKey(std::make_shared<RegistryKey>(HKEY_CURRENT_USER, BString(kKey))),
      m_machineKey(std::make_shared<RegistryKey>(HKEY_LOCAL_MACHINE, BString(kKey))),
      ClockType(m_userKey, BString(u"ClockType"), &ClockTypeFromRaw, nullptr, nullptr, 0),
      AnalogXPosition(m_userKey, BString(u"AnalogXPosition"), &IntFromRaw, &IntToRaw, nullptr, 0),
      AnalogYPosition(m_userKey, BString(u"AnalogYPosition"), &IntFromRaw, &IntToRaw, nullptr, 0),
      DigitalXPosition(m_userKey, BString(u"DigitalXPosition"), &IntFromRaw, &IntToRaw, nullptr, 0),
      DigitalYPosition(m_userKey, BString(u"DigitalYPosition"), &IntFromRaw, &IntToRaw, nullptr, 0),
      CallPlanPath(m_machineKey, BString(u"CallPlanPath"), &RawString, nullptr, nullptr, BString()),
      CallPlanArguments(m_machineKey, BString(u"CallPlanArguments"), &RawString, nullptr, nullptr, BString()),
      DeviceStatusPath(m_machineKey, BString(u"DeviceStatusPath"), &RawString, nullptr, nullptr, BString()),
      DeviceStatusArguments(m_machineKey, BString(u"DeviceStatusArguments"), &RawString, nullptr, nullptr, BString()),
      HomeSettingsPath(m_machineKey, BString(u"HomeSettingsPath"), &RawString, nullptr, nullptr, BString()),
      HomeSettingsArguments(m_machineKey, BString(u"HomeSettingsArguments"), &RawString, nullptr, nullptr, BString()),
      SearchPath(m_machineKey, BString(u"SearchPath"), &RawString, nullptr, nullptr, BString()),
      SearchArguments(m_machineKey, BString(u"SearchArguments"), &RawString, nullptr, nullptr, BString()),
      RecentEventsPath(m_machineKey, BString(u"RecentEventsPath"), &RawString, nullptr, nullptr, BString()),
      RecentEventsArguments(m_machineKey, BString(u"RecentEventsArguments"), &RawString, nullptr, nullptr, BString()),
      RunPush(m_userKey, BString(u"RunPush"), &RawDword, &ReplaceRawDword, nullptr, 0)
{
}

AmbrelStatus::~AmbrelStatus() = default;

} // namespace Trelin::Operators::Ambrel
