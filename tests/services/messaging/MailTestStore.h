/*
 * Gives messaging tests a store they control. The base fixture writes a store list without
 * messages, then swaps in timers that run only when a test fires them and a fixed own phone
 * number, and puts the previous hooks back afterwards. Tests fill the store through the delivery
 * helpers, then wait for a timer to be set and tick it when a late message has to reach an open
 * query. The timer state is static, so it is shared by the whole test program and cleared before
 * each test.
 */
#pragma once
// A message store of the test's own: a fresh device root, the UI dispatcher,
// held placement timers fired by the test, and a log.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/LogManager.h"
#include "foundation/Timer.h"
#include "platform/clock/LocalTime.h"
#include "platform/pim/MessageDevice.h"
#include "platform/pim/MessageStore.h"
#include "platform/text/Utf.h"
#include "services/messaging/MailComparer.h"
#include "services/messaging/MessageID.h"
#include "tests/support/DeviceTestEnvironment.h"

namespace mailtest {

struct HeldTimers {
    // The interval is only recorded: no time passes here, and a tick fires an entry whatever its
    // interval.
    struct Entry {
        uintptr_t id;
        uint32_t milliseconds;
        bool live;
    };
    static inline std::vector<Entry> timers;
    // One callback serves all entries: the latest Set() replaces it, and Tick() calls it with each
    // timer's id.
    static inline platform::window::TIMERPROC proc = nullptr;
    // Raised before use, so the first id is 7001. It isn't reset between tests, so an id left from
    // an earlier test can't match a new timer.
    static inline uintptr_t next = 7000;

    static uintptr_t Set(platform::window::HWND, uintptr_t, uint32_t milliseconds, platform::window::TIMERPROC callback)
    {
        proc = callback;
        timers.push_back({++next, milliseconds, true});
        return next;
    }
    static bool Kill(platform::window::HWND, uintptr_t id)
    {
        // Entries are marked, not erased, and an unknown id changes nothing yet still reports
        // success.
        for (Entry &e : timers)
            if (e.id == id)
                e.live = false;
        return true;
    }
    static int Live()
    {
        int n = 0;
        for (const Entry &e : timers)
            n += e.live;
        return n;
    }
    // One tick of every running timer, as the window's message loop would give it.
    static void Tick()
    {
        // Works on a copy because the callback may call Set(), whose push_back could move the
        // vector during the loop. A timer set during a tick waits for the next one.
        const auto now = timers;
        for (const Entry &e : now)
            if (e.live && proc)
                proc(nullptr, 0x0113, e.id, 0);
    }
};

// The same number Sms() writes as the receiver, so those messages are addressed to this phone.
inline Bstrlib::BString OwnNumber() { return Bstrlib::BString(u"+15550000"); }

// A time in December 2026, so tests order messages by day, hour and minute alone: At(2, 9, 0) is
// one day after At(1, 9, 0).
inline std::uint64_t At(int day, int hour, int minute)
{
    platform::clock::SystemTime t;
    t.year = 2026;
    t.month = 12;
    t.day = std::uint16_t(day);
    t.hour = std::uint16_t(hour);
    t.minute = std::uint16_t(minute);
    std::uint64_t ft = 0;
    platform::clock::SystemTimeToFileTime(t, ft);
    return ft;
}

class MailStoreTest : public ::testing::Test {
protected:
    // The stream writing messages.txt is a temporary, closed at the end of its statement, so the
    // list is complete on disk before a test opens a store.
    void SetUp() override
    {
        ASSERT_TRUE(ui.IsRegistered());
        // The stores of a phone, without the bundled messages.
        std::ofstream(root.Path() + "/messages.txt", std::ios::binary | std::ios::trunc)
            << "store\tSMS\t-\nstore\tActiveSync\tActiveSync\nstore\tMail\tSMTP\n";
        HeldTimers::timers.clear();
        previousTimers = lodrin::timer::UsePlatformTimers({&HeldTimers::Set, &HeldTimers::Kill});
        previousNumber = Trelin::database::UsePhoneNumberSource(&OwnNumber);
    }
    void TearDown() override
    {
        lodrin::timer::UsePlatformTimers(previousTimers);
        Trelin::database::UsePhoneNumberSource(previousNumber);
    }

    // A failed delivery is fatal only to this helper: the assertion returns from here and the
    // calling test carries on.
    static void Deliver(platform::pim::IncomingMessage m, bool queued = false)
    {
        std::string error;
        ASSERT_TRUE(platform::pim::DeliverMessage(m, queued, error)) << error;
    }
    static void Sms(const char16_t *from, const char16_t *text, std::uint64_t time)
    {
        platform::pim::IncomingMessage m;
        m.store = u"SMS";
        m.messageClass = u"IPM.SMStext";
        m.sender = from;
        m.senderAddress = from;
        m.subject = text;
        m.to = u"+15550000";
        m.deliveryTime = time;
        m.bodyKind = platform::pim::MSGSTATUS_HAS_PLAIN;
        m.body = platform::text::ToUtf8(text);
        Deliver(m);
    }
    static void Mail(const char16_t *store, const char16_t *from, const char16_t *subject, std::uint64_t time,
                     std::uint32_t bodyKind, std::string body)
    {
        // The receiver is left unset, and the body bytes go in unconverted, so bodyKind must name
        // the form they are really in.
        platform::pim::IncomingMessage m;
        m.store = store;
        m.messageClass = u"IPM.Note";
        m.sender = from;
        m.senderAddress = from;
        m.subject = subject;
        m.deliveryTime = time;
        m.bodyKind = bodyKind;
        m.body = std::move(body);
        Deliver(m);
    }

    // Members are destroyed in reverse order: the log goes before the manager that created it, and
    // the device root before the dispatcher. Members of a derived fixture go before all of these.
    TestUiDispatcher ui;
    ContentDeviceRoot root;
    Trelin::Log::LogManager logs;
    boost::intrusive_ptr<Trelin::Log::IScopedLog> log = logs.CreateLog(u"Messaging");
    lodrin::timer::PlatformTimers previousTimers{};
    Trelin::database::PhoneNumberSource previousNumber = nullptr;
};

} // namespace mailtest
