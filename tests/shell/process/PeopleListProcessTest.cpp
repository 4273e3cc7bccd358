// The people list as a person meets it: the People tile on home opens every
// contact, the letters down the right lead to a name, a row opens the contact
// (also those in no favourite and no call), the favourites are a tap away; a
// contact added or deleted from outside shows or goes at once, and a contact's
// page open when its contact is deleted says so and calls no more.
#include "tests/shell/process/ShellAtHomeTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Named apart: the process tests share unity batches.
namespace people_list_process_test {

using shelltest::Area;
using shelltest::CountNear;
using shelltest::Picture;
using shelltest::Rgb;
using shelltest::ShellAtHomeTest;

// Page pixels of what tools/make-content draws: the People tile on home, the
// list and its rows, the letters down the right, the Favourites button.
constexpr int kPeopleTileX = 127, kPeopleTileY = 374;
constexpr Area kList{16, 64, 416, 464};
constexpr int kRowH = 56;
constexpr int kRowX = 200;
constexpr int RowY(int row)
{
    return 64 + kRowH * row + 26;
}
constexpr int kLetterX = 456;
constexpr int LetterY(char letter)
{
    return 64 + 17 * (letter == '#' ? 26 : letter - 'A') + 8;
}
constexpr int kFavouritesX = 397, kFavouritesY = 29;
// The first row's name, and the colour names are written in.
constexpr Area kFirstRowName{16 + 12, 64 + 2, 392, 28};
constexpr Rgb kNameInk{30, 20, 60};
// The contact page: its status line (the call, or what became of the contact)
// and its Call button.
constexpr Area kPersonStatus{24, 414, 432, 36};
constexpr Rgb kStatusInk{255, 226, 140};
constexpr Area kCallButton{120, 456, 240, 60};
constexpr Rgb kCallGreen{40, 170, 70};
constexpr int kCallButtonX = 240, kCallButtonY = 486;
// The keys' focus mark (tools/pages/modules/focus.lua): its bar along the top of
// the contact's numbers, which have the focus when the page opens.
constexpr Area kNumbersMarkTop{24, 168 - 3, 432, 3};
constexpr Rgb kMark{255, 200, 0};

class PeopleListProcessTest : public ShellAtHomeTest {
protected:
    void OpenPeople()
    {
        const std::size_t from = shell.LogSize();
        ASSERT_TRUE(shell.TapTo(kPeopleTileX, kPeopleTileY, "Trelin://people.page"));
        ASSERT_TRUE(shell.Logs("people: 25 contacts", from));
    }

    // The contact's id, from the address its page was opened with after `from`.
    std::string OpenedId(std::size_t from)
    {
        const std::string log = shell.Log();
        const std::string marker = "Navigate in complete: Trelin://contact.page?id=";
        const std::size_t at = log.find(marker, from);
        if (at == std::string::npos)
            return "";
        std::size_t end = at + marker.size();
        while (end < log.size() && log[end] >= '0' && log[end] <= '9')
            ++end;
        return log.substr(at + marker.size(), end - at - marker.size());
    }
};

// The three contacts no other page leads to, each by its letter and a tap.
TEST_F(PeopleListProcessTest, EveryContactIsReachedByItsLetterAndATap)
{
    const std::size_t opened = shell.LogSize();
    OpenPeople();
    ASSERT_FALSE(HasFatalFailure());
    struct Case {
        char letter;
        int row; // the row of the name once the list stands at the letter
        const char *name;
        const char *row_says; // what the row says under the name
        bool callable;        // whether the contact has a number to call
    } const cases[] = {
        {'R', 0, "Priya Raman", "+91 98765 50190", true},
        {'B', 0, "Tom Baker", "555 0112", true},
        {'H', 1, "Lars Holm", "lars@example.dk", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t from = shell.LogSize();
        ASSERT_EQ(shell.Tap(kLetterX, LetterY(c.letter)), 0);
        ASSERT_TRUE(shell.Logs(std::string("people: letter ") + c.letter + " at ", from));
        // The row was made when it first came into view (a row in view stays).
        ASSERT_TRUE(shell.Logs(std::string("people: row ") + c.name + " | " + c.row_says, opened));
        shell.Settled(kList);
        from = shell.LogSize();
        ASSERT_EQ(shell.Tap(kRowX, RowY(c.row)), 0);
        ASSERT_TRUE(shell.Logs(std::string("people: open ") + c.name, from));
        ASSERT_TRUE(shell.Shown("Trelin://contact.page?id=", from));
        EXPECT_TRUE(shell.Logs(std::string("contact: ") + c.name + " with ", from));
        if (c.callable)
            EXPECT_TRUE(shell.ShowsColour(kCallButton, kCallGreen, 6)) << "the contact's page offers no call";
        else
            EXPECT_TRUE(shell.ShowsColour(kPersonStatus, kStatusInk, 20)) << "the page does not say it has no number";
        from = shell.LogSize();
        ASSERT_EQ(shell.Softkey(60), 0); // Back
        ASSERT_TRUE(shell.Shown("Trelin://people.page", from));
    }

    // The favourites are a tap away, and Back returns to the list.
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kFavouritesX, kFavouritesY), 0);
    ASSERT_TRUE(shell.Shown("Trelin://favourites.page", from));
    EXPECT_TRUE(shell.Logs("favourites: tile Ana Moreira", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(60), 0);
    ASSERT_TRUE(shell.Shown("Trelin://people.page", from));
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// The list is the store's: a contact added from outside shows at once, in its
// place by name, and goes again when it is deleted.
TEST_F(PeopleListProcessTest, AContactAddedOrDeletedOutsideShowsOrGoesAtOnce)
{
    OpenPeople();
    ASSERT_FALSE(HasFatalFailure());
    // The list's top: "Baker, Tom" comes first.
    ASSERT_TRUE(shell.Logs("people: row Tom Baker", 0));
    const std::vector<int> top = shell.Settled(kList);

    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"contact", "add", "FileAs=Aaron, Abel", "FirstName=Abel", "LastName=Aaron",
                               "MobileTelephoneNumber=+1 555 0100"}),
              0);
    ASSERT_TRUE(shell.Logs("people: 26 contacts", from));
    ASSERT_TRUE(shell.Logs("people: row Abel Aaron | +1 555 0100", from));
    const std::vector<int> added = shell.Moved(kList, top);
    EXPECT_FALSE(added.empty()) << "the list does not show the new contact";

    // Its row is the first, and opens it.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kRowX, RowY(0)), 0);
    ASSERT_TRUE(shell.Logs("people: open Abel Aaron", from));
    ASSERT_TRUE(shell.Shown("Trelin://contact.page?id=", from));
    const std::string id = OpenedId(from);
    ASSERT_FALSE(id.empty());
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(60), 0);
    ASSERT_TRUE(shell.Shown("Trelin://people.page", from));

    from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"contact", "delete", id}), 0) << shell.InstanceLog();
    ASSERT_TRUE(shell.Logs("people: 25 contacts", from));
    EXPECT_TRUE(shell.LooksLike(kList, top)) << "the deleted contact still shows";
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// A name that begins with no letter A to Z is under "#", after Z, as the README
// says: the list does not start with it, and "#" leads to it.
TEST_F(PeopleListProcessTest, ANameThatBeginsWithNoLetterIsUnderTheHash)
{
    const std::size_t opened = shell.LogSize();
    OpenPeople();
    ASSERT_FALSE(HasFatalFailure());
    // The first row is the first name under A to Z.
    shell.Settled(kList);
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kRowX, RowY(0)), 0);
    ASSERT_TRUE(shell.Logs("people: open Tom Baker", from));
    ASSERT_TRUE(shell.Shown("Trelin://contact.page?id=", from));
    from = shell.LogSize();
    ASSERT_EQ(shell.Softkey(60), 0);
    ASSERT_TRUE(shell.Shown("Trelin://people.page", from));

    // "#" stands the list at "<Ade>, Olu": the row the jump puts at the top, or
    // as near it as the list's end lets it come.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kLetterX, LetterY('#')), 0);
    const std::string said = "people: letter # at ";
    ASSERT_TRUE(shell.Logs(said, from));
    int index = -1, count = -1;
    const std::size_t at = shell.Log().find(said, from);
    ASSERT_EQ(std::sscanf(shell.Log().c_str() + at + said.size(), "%d of %d", &index, &count), 2);
    ASSERT_TRUE(shell.Logs("people: row Olu <Ade> | 0803 555 0101", opened));
    shell.Settled(kList);
    const int offset = std::max(0, std::min(index * kRowH, count * kRowH - kList.height));
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kRowX, kList.y + index * kRowH - offset + kRowH / 2), 0);
    ASSERT_TRUE(shell.Logs("people: open Olu <Ade>", from));
    ASSERT_TRUE(shell.Shown("Trelin://contact.page?id=", from));
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// A contact's page open while its contact is deleted: the page says so, offers
// no call, a tap where the Call button was places none, and the keys' mark does
// not stay round the numbers that went.
TEST_F(PeopleListProcessTest, AContactsPageFollowsItsContactsDeletion)
{
    OpenPeople();
    ASSERT_FALSE(HasFatalFailure());
    const std::string number = "+91 98765 50190";
    const int before = shell.OutgoingCallsTo(number);
    ASSERT_GE(before, 0);
    std::size_t from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kLetterX, LetterY('R')), 0);
    ASSERT_TRUE(shell.Logs("people: row Priya Raman", from));
    shell.Settled(kList);
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kRowX, RowY(0)), 0);
    ASSERT_TRUE(shell.Logs("people: open Priya Raman", from));
    ASSERT_TRUE(shell.Shown("Trelin://contact.page?id=", from));
    const std::string id = OpenedId(from);
    ASSERT_FALSE(id.empty());
    ASSERT_TRUE(shell.ShowsColour(kCallButton, kCallGreen, 6));
    ASSERT_TRUE(shell.WaitForShot([](const Picture &shot) {
        return CountNear(shot, kNumbersMarkTop, kMark, 30) == kNumbersMarkTop.width * kNumbersMarkTop.height;
    })) << "the numbers have the keys' mark";
    const std::vector<int> quiet = shell.Settled(kPersonStatus);

    from = shell.LogSize();
    ASSERT_EQ(shell.RunDevice({"contact", "delete", id}), 0) << shell.InstanceLog();
    ASSERT_TRUE(shell.Logs("contact: deleted " + id, from));
    EXPECT_TRUE(shell.Changes(kPersonStatus, quiet)) << "the page does not say the contact is gone";
    EXPECT_TRUE(shell.ShowsColour(kPersonStatus, kStatusInk, 20));
    EXPECT_TRUE(shell.WaitForShot([](const Picture &shot) { return CountNear(shot, kCallButton, kCallGreen, 6) == 0; }))
        << "the page still offers a call";
    EXPECT_TRUE(shell.WaitForShot([](const Picture &shot) { return CountNear(shot, kNumbersMarkTop, kMark, 30) == 0; }))
        << "the mark stays round the numbers that went";

    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kCallButtonX, kCallButtonY), 0);
    ASSERT_EQ(shell.Key("F2"), 0);
    EXPECT_FALSE(shell.WaitForLog("contact: calling", std::chrono::seconds(3), from)) << shell.Log().substr(from);
    EXPECT_EQ(shell.OutgoingCallsTo(number), before);
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

// Ten thousand contacts: the list counts them all, a drag moves it, and a
// letter far down leads to its names.
class ManyPeopleProcessTest : public ::testing::Test {
protected:
    shelltest::CheckedShell shell;
};

TEST_F(ManyPeopleProcessTest, TenThousandContactsAreAllInTheList)
{
    ASSERT_TRUE(shell.DisplayReady()) << shell.Error();
    shell.PrepareDevice();
    {
        std::ofstream out(shell.DevicePath("contacts.txt"), std::ios::app);
        // With the 25 bundled ones, as many as a device's seed takes.
        for (int i = 0; i < 9975; ++i) {
            const char initial = char('A' + i % 26);
            const std::string last = std::string(1, initial) + "son" + std::to_string(100000 + i);
            out << "\n[contact]\nFirstName=Many\nLastName=" << last << "\nFileAs=" << last
                << ", Many\nMobileTelephoneNumber=+1 555 " << (200000 + i) << "\n";
        }
    }
    ASSERT_TRUE(shell.StartAtHome());
    std::size_t from = shell.LogSize();
    ASSERT_TRUE(shell.TapTo(kPeopleTileX, kPeopleTileY, "Trelin://people.page"));
    ASSERT_TRUE(shell.Logs("people: 10000 contacts", from));
    const std::vector<int> top = shell.Settled(kList);

    // A drag moves the list under the finger.
    ASSERT_EQ(shell.RunScreen({"drag", "200", std::to_string(64 + 400 + shelltest::kPageTop), "200",
                               std::to_string(64 + 40 + shelltest::kPageTop), "20", "16"}),
              0);
    EXPECT_FALSE(shell.Moved(kList, top).empty()) << "the list does not follow the finger";

    // Y is near the end: its first name, then its row opens it.
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kLetterX, LetterY('Y')), 0);
    ASSERT_TRUE(shell.Logs("people: letter Y at ", from));
    ASSERT_TRUE(shell.Logs("people: row Many Yson100024", from));
    shell.Settled(kList);
    from = shell.LogSize();
    ASSERT_EQ(shell.Tap(kRowX, RowY(0)), 0);
    ASSERT_TRUE(shell.Logs("people: open Many Yson100024", from));
    EXPECT_EQ(shell.Log().find("Lua Error"), std::string::npos) << shell.Log();
}

} // namespace people_list_process_test
