// Operator home's "Tap a person to open their card", as a person meets it: a tap
// opens that person's contact page; once the person is no longer among the
// phone's contacts, the page says plainly that it cannot.
#include "tests/shell/process/CheckedShell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named apart: the process tests share unity batches.
namespace operator_home_card_process_test {

using shelltest::Area;
using shelltest::CheckedShell;

// Page pixels of the pages' parts (tools/make-content draws them).
constexpr int kOperatorEntryX = 390 + 38, kOperatorEntryY = 106 + 20;
constexpr int kHomeEntryX = 326 + 70, kHomeEntryY = 8 + 20;
// The front place of the favourites panel, and the page's foot line.
constexpr int kFrontPlaceX = 240, kFrontPlaceY = 258 + 36;
constexpr Area kFoot{20, 522, 440, 14};

TEST(OperatorHomeCardProcessTest, ATapOpensThePersonsCardOrSaysItCannot)
{
    CheckedShell shell;
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    ASSERT_TRUE(shell.StartAtHome());
    ASSERT_TRUE(shell.TapTo(kOperatorEntryX, kOperatorEntryY, "Trelin://operator.page"));
    ASSERT_TRUE(shell.TapTo(kHomeEntryX, kHomeEntryY, "Trelin://operatorhome.page"));
    ASSERT_TRUE(shell.Logs("operatorhome: place 0 Ana Moreira", 0));

    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFrontPlaceX, kFrontPlaceY), 0);
    ASSERT_TRUE(shell.Shown("Trelin://contact.page?id=", from));
    ASSERT_TRUE(shell.Logs("contact: Ana Moreira with ", from));
    ASSERT_TRUE(shell.Logs("contact: number Mobile +351 912 345 678", from));
    const std::string log = shell.Log();
    const std::string opened = "Navigate in complete: Trelin://contact.page?id=";
    const std::size_t at = log.find(opened, from) + opened.size();
    const std::string id = log.substr(at, log.find_first_not_of("0123456789", at) - at);
    ASSERT_FALSE(id.empty());

    // Back, and Ana is no longer a contact: the tap says so and stays.
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("F1"), 0);
    ASSERT_TRUE(shell.Shown("Trelin://operatorhome.page", from));
    ASSERT_EQ(shell.RunDevice({"contact", "delete", id}), 0) << shell.InstanceLog();
    const std::vector<int> foot = shell.Settled(kFoot);
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFrontPlaceX, kFrontPlaceY), 0);
    ASSERT_TRUE(shell.Logs("operatorhome: no card for place 0 Ana Moreira", from));
    EXPECT_TRUE(shell.Changes(kFoot, foot)) << "the page does not say it cannot";
    EXPECT_EQ(shell.Log().find("Navigate in complete", from), std::string::npos) << shell.Log().substr(from);
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace operator_home_card_process_test
