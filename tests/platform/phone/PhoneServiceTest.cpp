// Whether the phone reaches its network for a call or a text, as every page that
// calls or sends asks it: flight mode, the phone radio, the SIM and the signal,
// with the emergency numbers placed as phones place them.
#include <gtest/gtest.h>

#include "platform/phone/DeviceStatus.h"
#include "platform/phone/PhoneService.h"
#include "platform/phone/RadioState.h"
#include "platform/phone/SimIdentity.h"
#include "tests/support/DeviceTestEnvironment.h"

namespace {

namespace phone = platform::phone;
using phone::NoService;

class PhoneServiceTest : public ::testing::Test {
protected:
    ContentDeviceRoot root;
};

TEST_F(PhoneServiceTest, EachStateKeepsCallsAndTextsOffTheNetworkButEmergencyCallsWhereAPhoneStillPlacesThem)
{
    ASSERT_EQ(phone::WhyNoService(), NoService::None) << "the bundled device is in reach";
    // Each row carries the step into its state and the step back out, so every row starts from a
    // device in reach and the reason it reads is its own.
    const struct {
        const char *state;
        bool (*enter)();
        bool (*leave)();
        NoService why;
        // True where 112 and 911 still go through: without a SIM or without a signal, but not in
        // flight mode or with the phone radio off.
        bool emergencyGoes;
    } cases[] = {
        {"flight mode", [] { return phone::SwitchFlightMode(true); }, [] { return phone::SwitchFlightMode(false); },
         NoService::FlightMode, false},
        {"phone radio off", [] { return phone::SwitchPhoneRadio(false); }, [] { return phone::SwitchPhoneRadio(true); },
         NoService::RadioOff, false},
        {"no SIM", [] { return phone::WriteSimValue(phone::SimValue::Imsi, u""); },
         [] { return phone::WriteSimValue(phone::SimValue::Imsi, u"001010123456789"); }, NoService::NoSim, true},
        {"no signal", [] { return phone::SetSignalStrength(0); }, [] { return phone::SetSignalStrength(75); },
         NoService::NoSignal, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        ASSERT_TRUE(c.enter());
        EXPECT_EQ(phone::WhyNoText(), c.why);
        EXPECT_EQ(phone::WhyNoCall(u"+351 912 345 678"), c.why);
        // With no SIM, 112 answers None while the +351 number answers NoSim; in flight mode both
        // answer FlightMode.
        EXPECT_EQ(phone::WhyNoCall(u"112"), c.emergencyGoes ? NoService::None : c.why);
        EXPECT_EQ(phone::WhyNoCall(u"9 1 1"), c.emergencyGoes ? NoService::None : c.why);
        ASSERT_TRUE(c.leave());
        // The reason has to be gone again here, or it would carry over into the next row.
        EXPECT_EQ(phone::WhyNoService(), NoService::None);
    }
    EXPECT_STREQ(phone::NoServiceWord(NoService::FlightMode), "flightmode");
    EXPECT_STREQ(phone::NoServiceWord(NoService::None), "");
}

TEST_F(PhoneServiceTest, OnlyTheEmergencyNumbersAsDialledAreEmergencyCalls)
{
    // Spaces and hyphens do not count: 1-1-2, and 112 with blanks around it, are both taken as
    // 112.
    for (const char16_t *number : {u"112", u"911", u"999", u"000", u"08", u"110", u"118", u"119", u"1-1-2", u" 112 "})
        EXPECT_TRUE(phone::IsEmergencyNumber(number));
    // The whole number has to match. 1120 and 0112 merely contain 112, 11 stops short of it, and a
    // plus, a star or a letter makes it something else.
    for (const char16_t *number : {u"", u"1120", u"+112", u"0112", u"555 0112", u"*112#", u"11", u"1 12x"})
        EXPECT_FALSE(phone::IsEmergencyNumber(number));
}

} // namespace
