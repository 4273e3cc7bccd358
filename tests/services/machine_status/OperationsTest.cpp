// The next alarm, the own phone number and the push-mail refresh.
#include <gtest/gtest.h>

#include "platform/clock/LocalTime.h"
#include "platform/phone/DeviceStatus.h"
#include "platform/phone/Recorder.h"
#include "services/machine_status/MachineStatus.h"
#include "tests/support/DeviceTestEnvironment.h"

using namespace Trelin::Services;
namespace phone = platform::phone;

namespace {

// Bits of the alarm's day mask, which starts the week on Monday in the lowest bit and ends it with
// Sunday in 0x40. The clock's dayOfWeek starts on Sunday with 0, so the two cannot be compared
// without a conversion.
constexpr std::uint8_t kMon = 0x01, kTue = 0x02, kSun = 0x40;

struct Alarm {
    std::uint32_t hour, minute;
    std::uint8_t days;
};

class NextAlarmTest : public ::testing::Test {
protected:
    // The fake time holds for the whole process. Taking it away in the destructor keeps it out of
    // later tests, even when an assertion ended this one early.
    ~NextAlarmTest() override { platform::clock::SetFakeLocalTime(std::nullopt); }

    // dayOfWeek 0 is Sunday.
    void Now(std::uint16_t dayOfWeek, std::uint16_t hour, std::uint16_t minute)
    {
        // 6 December 2026 is a Sunday, so adding dayOfWeek keeps date and weekday in step: Now(1,
        // 10, 0) is Monday the 7th at 10:00:30. The 30 seconds are there on purpose in every case,
        // including the one where alarm and clock share the same minute.
        platform::clock::SystemTime now{2026, 12, dayOfWeek, std::uint16_t(6 + dayOfWeek), hour, minute, 30, 0};
        platform::clock::SetFakeLocalTime(now);
    }
    void Alarms(std::initializer_list<Alarm> alarms)
    {
        // Alarms take the slots from 0 upwards in the order given, which lets a test swap two of
        // them. The slots left over are switched off, so nothing stays from an earlier call in the
        // same test.
        std::uint32_t slot = 0;
        for (const Alarm &a : alarms)
            ASSERT_TRUE(phone::SetAlarm(slot++, a.hour * 60 + a.minute, a.days, true));
        for (; slot < 3; ++slot)
            ASSERT_TRUE(phone::SetAlarm(slot, 0, 0, false));
    }
    // "none" or "HH:MM".
    std::string Next()
    {
        Time time;
        if (!status.GetNextAlarm(time))
            return "none";
        char text[16];
        std::snprintf(text, sizeof text, "%02u:%02u", time.Get().hour, time.Get().minute);
        return text;
    }

    ContentDeviceRoot root;
    TestUiDispatcher ui;
    MachineStatus status;
};

TEST_F(NextAlarmTest, ALaterAlarmTodayBeatsOneTomorrowInEitherOrder)
{
    // Monday, 10:00. By the clock alone 07:00 comes before 15:00, but it belongs to Tuesday, 21
    // hours away against 5. The second round swaps the slots, so the answer cannot depend on which
    // is looked at first.
    Now(1, 10, 0);
    Alarms({{7, 0, kTue}, {15, 0, kMon}});
    EXPECT_EQ(Next(), "15:00");
    Alarms({{15, 0, kMon}, {7, 0, kTue}});
    EXPECT_EQ(Next(), "15:00");
}

TEST_F(NextAlarmTest, EqualTimeTodayStillRings)
{
    Now(1, 10, 0);
    // The clock stands at 10:00:30, so the seconds must not count against an alarm at 10:00. One
    // at 09:59 has passed, and with Monday as its only day it is almost a week away, which gives
    // none.
    Alarms({{10, 0, kMon}});
    EXPECT_EQ(Next(), "10:00");
    Alarms({{9, 59, kMon}});
    EXPECT_EQ(Next(), "none");
}

TEST_F(NextAlarmTest, DisabledOrDaylessAlarmsAreIgnored)
{
    Now(1, 10, 0);
    // Switched on but with no day set; the next case is the opposite, a day set but switched off.
    // Either one is enough to rule an alarm out.
    Alarms({{11, 0, 0}});
    EXPECT_EQ(Next(), "none");
    ASSERT_TRUE(phone::SetAlarm(0, 11 * 60, kMon, false));
    EXPECT_EQ(Next(), "none");
    // Tomorrow's alarm later than now is more than a day away.
    Alarms({{11, 0, kTue}});
    // From Monday 10:00 to Tuesday 11:00 is 25 hours, outside the day that is looked at.
    EXPECT_EQ(Next(), "none");
}

TEST_F(NextAlarmTest, AnAlarmOnTodayAndTomorrowRingsAtItsNextOccurrence)
{
    Now(1, 10, 0);
    // 09:00 has passed today: it next rings tomorrow, after 20:00 today.
    Alarms({{9, 0, kMon | kTue}, {20, 0, kMon}});
    EXPECT_EQ(Next(), "20:00");
    Alarms({{20, 0, kMon}, {9, 0, kMon | kTue}});
    EXPECT_EQ(Next(), "20:00");
    // Still ahead today: it rings before a later one.
    Alarms({{12, 0, kMon}, {11, 0, kMon | kTue}});
    EXPECT_EQ(Next(), "11:00");
    // Tomorrow at 08:00 against tomorrow at 09:00 (both past today).
    Alarms({{9, 0, kMon | kTue}, {8, 0, kTue}});
    EXPECT_EQ(Next(), "08:00");
}

TEST_F(NextAlarmTest, SundayRollsOverToMonday)
{
    // Sunday to Monday goes from dayOfWeek 0 to 1, but from the highest day bit, 0x40, back to the
    // lowest, 0x01. At 23:00 the alarm at 23:30 is half an hour away and Monday's 06:00 seven
    // hours.
    Now(0, 23, 0);
    Alarms({{6, 0, kMon}, {23, 30, kSun}});
    EXPECT_EQ(Next(), "23:30");
    Alarms({{6, 0, kMon}});
    EXPECT_EQ(Next(), "06:00");
}

TEST_F(NextAlarmTest, AClockWithoutWeekdayIsAnError)
{
    // Weekdays run from 0 to 6, so 7 is the first one that matches no day.
    Now(7, 10, 0);
    Alarms({{11, 0, kMon}});
    Time time;
    // Caught by hand rather than with EXPECT_THROW, because the message is checked as well.
    try {
        status.GetNextAlarm(time);
        ADD_FAILURE() << "no exception";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "Unexpected day of week.");
    }
}

class OperationsTest : public ::testing::Test {
protected:
    // The substitute answers belong to the process, not to the fixture. They are reset on both
    // sides, so a test neither inherits an answer nor leaves one behind.
    OperationsTest() { phone::ResetSubstitutes(); }
    ~OperationsTest() override { phone::ResetSubstitutes(); }
    ContentDeviceRoot root;
    TestUiDispatcher ui;
};

TEST_F(OperationsTest, PhoneNumberComesFromTheCellularLine)
{
    EXPECT_EQ(MachineStatus::GetPhoneNumber(), u"+15550100");
    ASSERT_TRUE(phone::SetPhoneNumber(u"+4412345"));
    EXPECT_EQ(MachineStatus::GetPhoneNumber(), u"+4412345");
    ASSERT_TRUE(phone::SetPhoneNumber(u""));
    EXPECT_EQ(MachineStatus::GetPhoneNumber(), u"");
    // A number is put back before the line is made to fail, so the empty result can come only from
    // the failure and not from the empty number set just above.
    ASSERT_TRUE(phone::SetPhoneNumber(u"+4412345"));
    phone::SetAnswer(phone::Call::LineApp, phone::Answer::Fail);
    EXPECT_EQ(MachineStatus::GetPhoneNumber(), u"");
}

TEST_F(OperationsTest, SyncProvisioningAnswers)
{
    // No partner server: an empty value.
    EXPECT_EQ(QuerySyncProvisioning(), -1);
    ASSERT_TRUE(phone::SetSyncServer(u"sync.example.org"));
    EXPECT_EQ(QuerySyncProvisioning(), 0);
    ASSERT_TRUE(phone::SetPushMail(true));
    EXPECT_EQ(QuerySyncProvisioning(), 1);
    // Server and push mail are still set, so the -1 comes from the failed query alone.
    phone::SetAnswer(phone::Call::Provisioning, phone::Answer::Fail);
    EXPECT_EQ(QuerySyncProvisioning(), -1);
}

TEST_F(OperationsTest, ForceRegistrySyncWritesBothValuesFromItsOwnThread)
{
    MachineStatus status;
    ASSERT_TRUE(phone::SetSyncServer(u"sync.example.org"));
    ASSERT_TRUE(phone::SetPushMail(true));
    // A plain int is enough, since both handlers run on this thread while it pumps the dispatcher.
    int changes = 0;
    struct Count {
        int *n;
        void Run() { ++*n; }
    } count{&changes};
    // Both handlers are connected before the sync is asked for, so both watches are running when
    // its thread writes.
    status.PushMailOn.OnValueChanged.Connect(&count, &Count::Run);
    status.SyncConfigured.OnValueChanged.Connect(&count, &Count::Run);
    MachineStatus::ForceRegistrySync();
    // One event for each of the two values; the call itself does not wait for the writes.
    ASSERT_TRUE(ui.RunUntil([&] { return changes == 2; }));
    EXPECT_TRUE(status.PushMailOn.GetValue());
    EXPECT_TRUE(status.SyncConfigured.GetValue());

    // A failed query writes 0 to both.
    phone::SetAnswer(phone::Call::Provisioning, phone::Answer::Fail);
    // The server and push mail are still configured, so it is the failed query that turns both
    // readings false. The counter runs on, from 2 to 4.
    MachineStatus::ForceRegistrySync();
    ASSERT_TRUE(ui.RunUntil([&] { return changes == 4; }));
    EXPECT_FALSE(status.PushMailOn.GetValue());
    EXPECT_FALSE(status.SyncConfigured.GetValue());
}

} // namespace
