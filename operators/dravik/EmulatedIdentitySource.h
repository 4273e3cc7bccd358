#pragma once
// The identities of the emulated phone: the own number of its "Cellular Line"
// through the telephony interface, and the MEID and NAI the radio reports, which
// the emulation keeps as "MEID" and "NAI" under HKLM Software\Trelin\EmulatedDevice.
// The values never reach the debug output: only whether each was read.
#include "operators/dravik/DeviceIdentities.h"

namespace Trelin::Services::DravikBootstrap {

class EmulatedIdentitySource : public IDeviceIdentitySource {
public:
    static constexpr int kMeidLength = 15;
    static constexpr int kNaiLength = 72;
    static constexpr int kMsisdnLength = 255;

    DeviceIdentities Read() override;

    // The own number of the first line device named "Cellular Line"; empty when none.
    static Bstrlib::BString ReadPhoneNumber();
};

} // namespace Trelin::Services::DravikBootstrap
