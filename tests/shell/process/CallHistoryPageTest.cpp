// The bundled people pages as a user sees them: a contact added and a missed call
// made from outside with trelin-device reach the calls page's history and list
// and the favourites' tiles, also while they show; from the home page, a favourite's tile opens the
// contact's page, whose Call button calls the contact's number.
#include "tests/shell/process/ShellAtHomeTest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using shelltest::Near;
using shelltest::Rgb;
using shelltest::ShellAtHomeTest;
using shelltest::kPageTop;

// The square a tile's picture fills; it keeps this colour when there is none.
constexpr Rgb kNoPicture{150, 140, 190};

class CallHistoryPageTest : public ShellAtHomeTest {};

TEST_F(CallHistoryPageTest, AMissedCallFromANewContactReachesTheCallsPageAndTheFavourites)
{
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://calls.page"}), 0);
    // The page's URL asks for missed calls; the bundled history's latest one is Ana's.
    ASSERT_TRUE(shell.Logs("calls: history missed 10, latest +351912345678 (contact), missed count", from));
    ASSERT_TRUE(shell.Shown("Trelin://calls.page", from));
    // Rows name the contact, else the caller's number.
    EXPECT_TRUE(shell.Logs("calls: row missed Ana Moreira", from));
    EXPECT_TRUE(shell.Logs("calls: row missed +49 89 5550 3311", from));
    EXPECT_TRUE(shell.Logs("calls: row missed Unknown caller", from));
    EXPECT_EQ(shell.Log().find("calls: row incoming", from), std::string::npos) << "the list keeps to its filter";

    ASSERT_EQ(shell.RunDevice({"contact", "add", "FirstName=Quinn", "LastName=Test",
                               "MobileTelephoneNumber=+44 7700 900123", "QxvFavorite=1"}),
              0);
    from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"call", "missed", "07700900123"}), 0);
    EXPECT_TRUE(shell.Logs("calls: history missed 11, latest 07700900123 (contact), missed count", from));
    EXPECT_TRUE(shell.Logs("calls: row missed Quinn Test", from)) << "the network's number finds the new contact";

    // The filter buttons along the top: All is the first.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(75, 38), 0);
    ASSERT_TRUE(shell.Logs("calls: filter all", from));
    EXPECT_TRUE(shell.Logs("calls: history all 31, latest 07700900123 (contact)", from)) << "the whole history";
    EXPECT_TRUE(shell.Logs("calls: row incoming Ana Moreira", from));
    // A known contact's row, the first, opens the contact's page.
    ASSERT_TRUE(shell.Logs("calls: row missed Quinn Test", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(200, 80 + 30), 0);
    EXPECT_TRUE(shell.Logs("calls: open Quinn Test", from));
    EXPECT_TRUE(shell.Logs("contact: Quinn Test with 1 numbers", from));

    from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://favourites.page"}), 0);
    EXPECT_TRUE(shell.Logs("favourites: tile Quinn Test (no picture)", from));
    EXPECT_TRUE(shell.Logs("favourites: tile Ana Moreira (picture)", from));
    // A favourite added while the page shows joins its tiles.
    ASSERT_TRUE(shell.Shown("Trelin://favourites.page", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"contact", "add", "FirstName=Uma", "LastName=Live", "QxvFavorite=1"}), 0);
    EXPECT_TRUE(shell.Logs("favourites: tile Uma Live (no picture)", from));
    EXPECT_TRUE(shell.Logs("favourites: tile Quinn Test (no picture)", from)) << "the tiles are made again";
}

TEST_F(CallHistoryPageTest, AFavouritesTileOpensTheContactWhoseCallButtonCalls)
{
    // The People tile of the home page, then the people list's Favourites.
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(127, 374, "Trelin://people.page"));
    ASSERT_TRUE(shell.Logs("home: people", from));
    ASSERT_EQ(shell.Tap(397, 29), 0);
    ASSERT_TRUE(shell.Logs("favourites: 6 contacts", from));
    ASSERT_TRUE(shell.Shown("Trelin://favourites.page", from));
    // Pictures of every size become tiles; a picture that does not decode, and
    // a contact without one, leave the plain square.
    for (const char *tile : {"Ana Moreira (picture)", "Björn Åkesson (picture)", "Zoë Ngata (picture)",
                             "Łukasz Wiśniewski (picture)", "Kwame Mensah (no picture)", "Sam [Work] Lee (no picture)"})
        EXPECT_TRUE(shell.Logs(std::string("favourites: tile ") + tile, from));
    // Ana's tile is first, Kwame's the fifth (second row, middle).
    ASSERT_TRUE(shell.WaitForPixel(16 + 148 + 70, kPageTop + 56 + 156 + 56, kNoPicture)) << shell.Log();
    // Ana's picture (square-64.png) is a brick-red gradient: its middle is near (163, 103, 93).
    const Rgb ana = shell.Shot().At(16 + 70, kPageTop + 56 + 56);
    EXPECT_TRUE(Near(ana, {163, 103, 93}, 24))
        << "Ana's picture is drawn: " << int(ana.r) << ", " << int(ana.g) << ", " << int(ana.b);

    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(16 + 70, 56 + 130), 0);
    ASSERT_TRUE(shell.Logs("favourites: open Ana Moreira", from));
    ASSERT_TRUE(shell.Logs("contact: Ana Moreira with 1 numbers", from));
    EXPECT_TRUE(shell.Logs("contact: number Mobile +351 912 345 678", from));
    ASSERT_TRUE(shell.Shown("Trelin://contact.page?id=", from));

    // The Call button along the bottom.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(240, 486), 0);
    EXPECT_TRUE(shell.Logs("contact: calling +351 912 345 678", from));
    // Once the far end hangs up, the call joined the history that trelin-device
    // reads in its own process.
    ASSERT_EQ(shell.RunDevice({"call", "end"}), 0);
    EXPECT_TRUE(shell.Logs("contact: call ended Mobile +351 912 345 678", from));
    ASSERT_EQ(shell.RunDevice({"calls"}), 0);
    {
        std::ifstream output(shell.Base() + "/tools.log");
        const std::string printed((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
        EXPECT_NE(printed.find("\toutgoing\t+351 912 345 678\tAna Moreira\n"), std::string::npos) << printed;
    }

    // Back (the left softkey's key) returns to the favourites.
    from = shell.LogSize();
    ASSERT_EQ(shell.Key("F1"), 0);
    EXPECT_TRUE(shell.Logs("favourites: navigate in from", from));
}

TEST_F(CallHistoryPageTest, AContactPageListsEveryNumberAndCallsTheOneTapped)
{
    ASSERT_EQ(shell.RunDevice({"contact", "add", "FirstName=Rowan", "LastName=Numbers", "PagerNumber=555 0170",
                               "HomeTelephoneNumber=020 7946 0171", "CarTelephoneNumber=555 0172"}),
              0);
    // trelin-device prints the new contact's id.
    std::ifstream output(shell.Base() + "/tools.log");
    const std::string printed((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
    const std::string id = printed.substr(0, printed.find('\n'));
    ASSERT_FALSE(id.empty());

    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://contact.page?id=" + id}), 0);
    ASSERT_TRUE(shell.Logs("contact: Rowan Numbers with 3 numbers", from));
    for (const char *row : {"Home 020 7946 0171", "Pager 555 0170", "Car 555 0172"})
        EXPECT_TRUE(shell.Logs(std::string("contact: number ") + row, from));
    ASSERT_TRUE(shell.Shown("Trelin://contact.page?id=" + id, from));

    // Rows in the page's order of numbers, not the order they were given in:
    // the second is the pager.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(240, 168 + 56 + 26), 0);
    EXPECT_TRUE(shell.Logs("contact: calling 555 0170", from));
    ASSERT_EQ(shell.RunDevice({"call", "end"}), 0);
    EXPECT_TRUE(shell.Logs("contact: call ended Pager 555 0170", from));
    // The Call button takes the preferred number: the home number, the first a
    // contact without a stored preference has of the telephone numbers.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(240, 486), 0);
    EXPECT_TRUE(shell.Logs("contact: calling 020 7946 0171", from));

    from = shell.LogSize();
    ASSERT_EQ(shell.RunInstance({"--switchtopage", "Trelin://contact.page?id=999999"}), 0);
    EXPECT_TRUE(shell.Logs("contact: no contact 999999", from));
    ASSERT_TRUE(shell.Shown("Trelin://contact.page?id=999999", from));
    // Without a number the page offers no call: its right softkey goes home.
    ASSERT_EQ(shell.Key("F2"), 0);
    EXPECT_TRUE(shell.Shown("Trelin://home.page", from));
    EXPECT_EQ(shell.Log().find("contact: could not call", from), std::string::npos);
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace
