/*
 * Runs the favourites panel against a temporary registry: reads by position, watched values that
 * become events, and actions that start a program or write back. A panel reads its places when it
 * is built and again when a LastUpdate change is handled on the UI thread. Tests therefore write
 * the registry before building the panel, or pump the dispatcher afterwards. Position p shows
 * place 5 - p, wrapped into 0 to 4.
 */
#include "foundation/Fixed.h"
#include "tests/operators/pentara/PanelFixture.h"
#include "tests/support/DebugCapture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace pentaratest;

TEST_F(PanelTest, PositionsReadTheirPlacesBackwards)
{
    QxvPentara panel;
    // Indexed by position. Positions 0 and 5 both show place 0, because 5 - 0 wraps round to it.
    const int placeOf[] = {0, 4, 3, 2, 1, 0};
    for (int position = 0; position <= 5; ++position) {
        const int place = placeOf[position];
        const std::u16string digit(1, static_cast<char16_t>(u'0' + place));
        EXPECT_EQ(panel.GetContactName(position).view(), u"Person " + digit) << position;
        EXPECT_EQ(panel.GetContactPhone(position).view(), u"+1555000" + digit) << position;
        EXPECT_EQ(panel.GetContactImagePath(position).view(), u"\\Pictures\\" + digit + u".png") << position;
        EXPECT_EQ(panel.GetMissedCallCount(position), 10 + place) << position;
        EXPECT_EQ(panel.GetUnReadMessagesCount(position), 20 + place) << position;
        EXPECT_EQ(panel.GetBirthdayDaysCount(position), 30 + place) << position;
        EXPECT_EQ(panel.GetAnniversaryDayCount(position), 40 + place) << position;
        EXPECT_EQ(panel.GetNotifications(position), 50 + place) << position;
    }
    // A position a script got wrong still reads a place.
    EXPECT_EQ(panel.GetContactName(-3).view(), u"Person 3");
    // 5 - 12 is -7, which wraps up to 3; a bare C++ remainder would give -2. For -3 above, 8 wraps
    // to 3 as well.
    EXPECT_EQ(panel.GetContactName(12).view(), u"Person 3");
}

// Numbers stored as strings, and a string stored as a number, are not converted.
TEST_F(PanelTest, ValuesOfOtherTypesLeaveTheDefaults)
{
    WriteZeltString(Place(2), u"MissedCallCount", u"7");
    WriteZeltDword(Place(2), u"Name", 7);
    WriteZeltString(QxvPentara::kPanelKey, u"CarouselThreshold", u"90");
    QxvPentara panel;
    // The members keep what they held before: their starting values.
    EXPECT_EQ(panel.GetMissedCallCount(3), 0);
    EXPECT_EQ(panel.GetContactName(3).length(), 0);
    // The wrong types beside it in place 2 do not stop the phone number from being read.
    EXPECT_EQ(panel.GetContactPhone(3).view(), u"+15550002");
    // The string "90" is ignored, so the starting value stays.
    EXPECT_EQ(panel.GetCarouselThreshold(), 110);
    EXPECT_EQ(panel.GetMicroIconDuration(), 4);
    EXPECT_EQ(panel.GetMinimizedTimerCount(), 5);
    EXPECT_FALSE(panel.GetMinimizedEnabled());
    EXPECT_FALSE(panel.IsTrelinEnabled());
}

TEST_F(PanelTest, SettingsAndTheShellsItemAreRead)
{
    WriteZeltDword(QxvPentara::kPanelKey, u"MicroIconDuration", 6);
    WriteZeltDword(QxvPentara::kPanelKey, u"CarouselThreshold", 80);
    // 3 rather than 1: any value but zero is meant to read as enabled.
    WriteZeltDword(QxvPentara::kPanelKey, u"MinimizeEnabled", 3);
    WriteZeltDword(QxvPentara::kPanelKey, u"MinimizeTimerCount", 9);
    // The item's key is the shell's own; the reversed name is not it.
    WriteZeltDword(u"\\Software\\Microsoft\\Today\\Items\\3D Glidex", u"Enabled", 1);
    {
        QxvPentara panel;
        EXPECT_EQ(panel.GetMicroIconDuration(), 6);
        EXPECT_EQ(panel.GetCarouselThreshold(), 80);
        EXPECT_TRUE(panel.GetMinimizedEnabled());
        EXPECT_EQ(panel.GetMinimizedTimerCount(), 9);
        EXPECT_FALSE(panel.IsTrelinEnabled());
    }
    WriteZeltDword(QxvPentara::kTodayItemKey, u"Enabled", 1);
    // Built after the write, so it reads the item's new value.
    QxvPentara panel;
    EXPECT_TRUE(panel.IsTrelinEnabled());
}

TEST_F(PanelTest, WatchedValuesFireTheirEventsOnTheUiThread)
{
    struct Case {
        const char16_t *key;
        const char16_t *value;
        lodrin::event<void(int)> QxvPentara::*event;
    };
    // The two format values share one event, and each has to fire it by itself.
    const Case cases[] = {
        {QxvPentara::kPanelKey, u"LastUpdate", &QxvPentara::OnZeltUpdate},
        {QxvPentara::kCustomizedKey, u"SendKey", &QxvPentara::OnSendKeyUpdate},
        {QxvPentara::kCustomizedKey, u"Enabled", &QxvPentara::OnGizmoStatusUpdate},
        {QxvPentara::kFormatsKey, u"STFmt", &QxvPentara::OnTimeDateFmtUpdate},
        {QxvPentara::kFormatsKey, u"SSDte", &QxvPentara::OnTimeDateFmtUpdate},
        {QxvPentara::kPanelKey, u"MinimizeEnabled", &QxvPentara::OnMinimizeModeUpdate},
    };
    QxvPentara panel;
    struct Seen {
        std::vector<int> values;
        std::vector<std::thread::id> threads;
        void On(int value)
        {
            values.push_back(value);
            threads.push_back(std::this_thread::get_id());
        }
    };
    for (const Case &c : cases) {
        Seen seen;
        (panel.*c.event).Connect(&seen, &Seen::On);
        WriteZeltDword(c.key, c.value, 1);
        EXPECT_TRUE(ui.RunUntil([&] { return !seen.values.empty(); }));
        // One write must give one event, not one for every watch on the same key.
        ASSERT_EQ(seen.values.size(), 1u);
        EXPECT_EQ(seen.values[0], 1);
        EXPECT_EQ(seen.threads[0], std::this_thread::get_id());
        (panel.*c.event).Disconnect(&seen, &Seen::On);
    }
    // The last case wrote MinimizeEnabled, so the panel has also refreshed its own copy and not
    // just passed the event on.
    EXPECT_TRUE(panel.GetMinimizedEnabled());
}

TEST_F(PanelTest, LastUpdateRereadsThePlaces)
{
    QxvPentara panel;
    int updates = 0;
    struct Count {
        int *n;
        void On(int) { ++*n; }
    } count{&updates};
    panel.OnZeltUpdate.Connect(&count, &Count::On);
    WriteZeltString(Place(3), u"Name", u"Dana");
    WriteZeltDword(Place(3), u"MissedCallCount", 2);
    // Position 2 shows place 3. The new name is in the registry already, but the panel answers
    // from what it has loaded.
    EXPECT_EQ(panel.GetContactName(2).view(), u"Person 3");
    // Writing this value is the signal to reread; the places themselves can change without the
    // panel noticing.
    WriteZeltDword(QxvPentara::kPanelKey, u"LastUpdate", 42);
    ASSERT_TRUE(ui.RunUntil([&] { return updates == 1; }));
    // By the time the event fires, the places have been read again.
    EXPECT_EQ(panel.GetContactName(2).view(), u"Dana");
    EXPECT_EQ(panel.GetMissedCallCount(2), 2);
}

TEST_F(PanelTest, ChangesPostedBeforeThePanelGoesNeverReachIt)
{
    auto panel = std::make_unique<QxvPentara>();
    struct Seen {
        std::vector<int> values;
        void On(int value) { values.push_back(value); }
    } seen;
    panel->OnZeltUpdate.Connect(&seen, &Seen::On);
    panel->OnSendKeyUpdate.Connect(&seen, &Seen::On);
    // Each change is posted to the UI thread before the panel goes.
    std::size_t wakes = ui.Wakes();
    WriteZeltDword(QxvPentara::kPanelKey, u"LastUpdate", 1);
    ASSERT_TRUE(ui.WaitForPostAfter(wakes));
    wakes = ui.Wakes();
    WriteZeltDword(QxvPentara::kCustomizedKey, u"SendKey", 1);
    ASSERT_TRUE(ui.WaitForPostAfter(wakes));
    // Both changes are queued but not yet run, since nothing has pumped the dispatcher.
    panel.reset();
    // Whatever the watches posted is cancelled with the panel.
    ui.Get().ProcessAll();
    EXPECT_TRUE(seen.values.empty());
}

TEST_F(PanelTest, ActionsStartTheContactCardProgram)
{
    struct Case {
        int position, action;
        std::vector<std::string> arguments;
    };
    // The number after -open is the place, not the position: 2 gives 3, 1 gives 4, and 5 gives 0.
    // Action 11 has no word of its own and leaves a bare "-mop:".
    const Case cases[] = {
        {2, Zelt_MOP_CALL, {"-open", "3", "-mop:Call"}},
        {0, Zelt_MOP_ADD, {"-open", "0", "-mop:open"}},
        {1, Zelt_MOP_SETTINGS, {"-open", "4", "-mop:Settings"}},
        {4, Zelt_MOP_FAVORITE, {"-open", "1", "-mop:Favourite"}},
        {5, 11, {"-open", "0", "-mop:"}},
    };
    QxvPentara panel;
    for (const Case &c : cases) {
        // Cleared for each case so that exactly one start can be expected.
        platform::process::ClearStartLog();
        panel.NotifyZeltService(c.position, c.action);
        const auto starts = platform::process::StartLog();
        ASSERT_EQ(starts.size(), 1u) << c.action;
        EXPECT_EQ(starts[0].program, u"\\Windows\\pentaraLauncher.exe");
        EXPECT_EQ(starts[0].arguments, c.arguments) << c.action;
    }

    WriteZeltString(QxvPentara::kPanelKey, u"ContactCardLaunch", u"\\Windows\\card.exe");
    // A second panel is built after the launcher path is written, and starts that program in place
    // of the default.
    QxvPentara configured;
    platform::process::ClearStartLog();
    configured.NotifyZeltService(3, Zelt_MOP_SMS);
    ASSERT_EQ(platform::process::StartLog().size(), 1u);
    EXPECT_EQ(platform::process::StartLog()[0].program, u"\\Windows\\card.exe");
}

TEST_F(PanelTest, OpeningAPlaceResetsItsMissedCallsOnly)
{
    // Pos_2 holds 17, which leads to the Contact_17 key. The position is used here as given and
    // not turned into place 3.
    const std::u16string data = std::u16string(QxvPentara::kZeltAppKey) + u"\\Contact_17\\Data";
    WriteZeltString(QxvPentara::kZeltAppKey, u"Pos_2", u"17");
    WriteZeltString(data, u"MissedCallsSum", u"4");
    QxvPentara panel;
    panel.NotifyZeltService(2, Zelt_MOP_OPEN);
    // Opening only writes to the registry, unlike the actions that start the program.
    EXPECT_TRUE(platform::process::StartLog().empty());
    Bstrlib::BString sum, previous;
    ASSERT_TRUE(ReadZeltString(data, u"MissedCallsSum", sum));
    ASSERT_TRUE(ReadZeltString(data, u"MissedCallsPrev", previous));
    EXPECT_EQ(sum.view(), u"0");
    // The old sum moves to MissedCallsPrev and the sum starts again from 0.
    EXPECT_EQ(previous.view(), u"4");

    // Nothing missed: nothing written.
    WriteZeltString(data, u"MissedCallsPrev", u"keep");
    // The sum is "0" by now. Moving it once more would replace "keep" with "0" and lose the
    // previous count.
    panel.NotifyZeltService(2, Zelt_MOP_OPEN);
    ASSERT_TRUE(ReadZeltString(data, u"MissedCallsPrev", previous));
    EXPECT_EQ(previous.view(), u"keep");
}

TEST_F(PanelTest, GizmoSwitchAndWheelFilter)
{
    QxvPentara panel;
    std::int32_t enabled = -1;
    // A missing value counts as 0, so switching off changes nothing and the value is not even
    // created.
    panel.SetZeltGizmoActive(false);
    EXPECT_FALSE(ReadZeltDword(QxvPentara::kCustomizedKey, u"Enabled", enabled)) << "0 already: nothing written";
    // 5 is neither state, and switching on must still store 1.
    WriteZeltDword(QxvPentara::kCustomizedKey, u"Enabled", 5);
    panel.SetZeltGizmoActive(true);
    ASSERT_TRUE(ReadZeltDword(QxvPentara::kCustomizedKey, u"Enabled", enabled));
    EXPECT_EQ(enabled, 1);
    panel.SetZeltGizmoActive(false);
    ASSERT_TRUE(ReadZeltDword(QxvPentara::kCustomizedKey, u"Enabled", enabled));
    EXPECT_EQ(enabled, 0);

    testsupport::DebugCapture debug;
    // With no value stored the count falls back to 10 and leaves a trace.
    EXPECT_EQ(panel.GetWheelFilterCount(), 10);
    EXPECT_TRUE(debug.Contains(u"QxvPentara QxvPentara::GetWheelFilterCount() read key REG_ZELT_WHEEL_FILTER fail"));
    WriteZeltDword(QxvPentara::kCustomizedKey, u"WheelMsgFilter", 3);
    // The same panel sees the new value, so the filter is read at each call and not kept from
    // construction.
    EXPECT_EQ(panel.GetWheelFilterCount(), 3);
}

// The negative cases matter most: -2.5 is -163840 in raw form, and shifting that right by 16 would
// give -3 instead of -2.
TEST(PentaraNumbersTest, ToIntegerTruncatesTowardZero)
{
    struct Case {
        float in;
        int out;
    };
    for (const Case c : {Case{-2.5f, -2}, Case{3.75f, 3}, Case{-3.75f, -3}, Case{0.99f, 0}, Case{1000.0f, 1000}})
        EXPECT_EQ(QxvPentara::ToInteger(lodrin::fixed::FromFloat(c.in)), c.out) << c.in;
}

} // namespace
