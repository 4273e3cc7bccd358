#pragma once
// The operator edition's settings under "Software\Qxv\Trelin\Ambrel" (HKCU for
// the clock and the push flag, HKLM for the operator programs), on top of the
// machine status a script makes itself. Each value reads the registry afresh;
// the program paths and the clock type cannot be written from scripts.
#include <cstdint>
#include <memory>

#include "foundation/RegistryKey.h"
#include "operators/ambrel/ClockTypes.h"
#include "services/machine_status/MachineStatus.h"

namespace Trelin::Operators::Ambrel {

using ClockTypeValue = Services::RegistryValue<std::uint32_t, ClockTypes::Value>;
using IntValue = Services::RegistryValue<std::uint32_t, int>;
using StringValue = Services::RegistryValue<Bstrlib::BString>;
using DwordValue = Services::RegistryValue<std::uint32_t>;

class AmbrelStatus : public Services::MachineStatus {
public:
    static constexpr const char16_t *kKey = u"Software\\Qxv\\Trelin\\Ambrel";

    // Throws std::exception when no UI dispatcher is registered.
    AmbrelStatus();
    ~AmbrelStatus() override;

private:
    std::shared_ptr<RegistryKey> m_userKey;
    std::shared_ptr<RegistryKey> m_machineKey;

public:
    ClockTypeValue ClockType;
    IntValue AnalogXPosition;
    IntValue AnalogYPosition;
    IntValue DigitalXPosition;
    IntValue DigitalYPosition;
    StringValue CallPlanPath;
    StringValue CallPlanArguments;
    StringValue DeviceStatusPath;
    StringValue DeviceStatusArguments;
    StringValue HomeSettingsPath;
    StringValue HomeSettingsArguments;
    StringValue SearchPath;
    StringValue SearchArguments;
    StringValue RecentEventsPath;
    StringValue RecentEventsArguments;
    DwordValue RunPush;
};

} // namespace Trelin::Operators::Ambrel
