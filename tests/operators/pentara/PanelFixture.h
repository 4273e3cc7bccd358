/*
 * Gives each place values made from its own digit, so a wrong read shows which place it came from:
 * place 2 holds "Person 2", 12 missed calls and 22 messages. The registry is filled before a test
 * body runs, so a panel built there finds it complete.
 */
#pragma once
// A favourites panel's registry for one test: five places filled as the outside
// service would, a UI dispatcher run by hand, and the program starts observed.
#include "operators/pentara/QxvPentara.h"
#include "operators/pentara/ZeltRegistry.h"
#include "platform/process/Program.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <string>

namespace pentaratest {

using namespace Trelin::Operator::Krel::Pentara;

class PanelTest : public ::testing::Test {
protected:
    PanelTest()
    {
        for (int place = 0; place < QxvPentara::kPlaces; ++place) {
            const std::u16string key = Place(place);
            const std::u16string digit(1, static_cast<char16_t>(u'0' + place));
            WriteZeltString(key, u"Name", u"Person " + digit);
            WriteZeltString(key, u"Phone", u"+1555000" + digit);
            WriteZeltString(key, u"Image", u"\\Pictures\\" + digit + u".png");
            WriteZeltDword(key, u"MissedCallCount", 10 + place);
            WriteZeltDword(key, u"MessageCount", 20 + place);
            WriteZeltDword(key, u"BirthdayDaysCount", 30 + place);
            WriteZeltDword(key, u"AnniversaryDaysCount", 40 + place);
            WriteZeltDword(key, u"Notifications", 50 + place);
        }
        // The log belongs to the process, so starts made by earlier tests are dropped.
        platform::process::ClearStartLog();
    }

    // Adds a single digit to the panel key, so it works for places 0 to 9 only.
    static std::u16string Place(int place)
    {
        return std::u16string(QxvPentara::kPanelKey) + u"\\" + static_cast<char16_t>(u'0' + place);
    }

    testsupport::TempDeviceRoot root{testsupport::TempDeviceRoot::Use::Device};
    TestUiDispatcher ui;
};

} // namespace pentaratest
