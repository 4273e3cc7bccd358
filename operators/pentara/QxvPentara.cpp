/*
 * Serves script calls from a cached copy of the contact places and turns registry changes into
 * events. A watch callback only posts a member call to the dispatcher. The posted call refreshes
 * the cached members it concerns, where there are any, and then raises its event, so event
 * handlers already see the new values. No lock guards the cache, so its members must be touched on
 * the UI thread only. Settings other than the minimize flag are read once, in the constructor.
 * Actions go the other way: they either edit the missed-call sums in the registry or start the
 * contact-card program.
 */
#include "operators/pentara/QxvPentara.h"

#include "foundation/CThreadDispatcher.h"
#include "foundation/DebugPrint.h"
#include "operators/pentara/ZeltRegistry.h"
#include "platform/clock/Clock.h"
#include "platform/process/Program.h"

#include <string>

namespace Trelin::Operator::Krel::Pentara {

void *QxvPentara::s_pvSwigType = nullptr;

namespace {

const char16_t *Text(const Bstrlib::BString &text)
{
    return text.length() ? static_cast<const char16_t *>(text) : u"";
}

// Leading decimal digits of a stored number text (at most `limit` characters read).
std::int64_t DecimalOf(const Bstrlib::BString &text, int limit)
{
    std::int64_t value = 0;
    const std::u16string_view view = text.view().substr(0, static_cast<std::size_t>(limit));
    for (char16_t c : view) {
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c - u'0');
    }
    return value;
}

std::u16string SubKey(const char16_t *parent, const std::u16string &child)
{
    return std::u16string(parent) + u"\\" + child;
}

std::u16string Number(std::int64_t value)
{
    const std::string narrow = std::to_string(value);
    return std::u16string(narrow.begin(), narrow.end());
}

// Anything without a word of its own, Zelt_MOP_OPEN included, gives an empty text rather than
// null, so the result can be appended directly.
const char16_t *ActionWord(int action)
{
    // Indexed by the ZeltAction value, so the order must follow the enum. A new action needs its
    // word here and a higher bound in the test below.
    static const char16_t *const kWords[] = {u"open",    u"",     u"Call",    u"SMS",       u"MMS",     u"Email",
                                             u"ActLog", u"Edit", u"Replace", u"Favourite", u"Settings"};
    if (action < 0 || action > Zelt_MOP_SETTINGS || action == Zelt_MOP_OPEN)
        return u"";
    return kWords[action];
}

} // namespace

QxvPentara::QxvPentara() : m_dispatchId(CThreadDispatcher::Current()->NewDispatchId())
{
    DebugPrint(u"QxvPentara QxvPentara::QxvPentara()");
    // The default stands unless the registry read succeeds; the reads below likewise leave the
    // member initialisers in place on failure.
    m_contactCardLaunch = u"\\Windows\\pentaraLauncher.exe";
    ReadZeltString(kPanelKey, u"ContactCardLaunch", m_contactCardLaunch);
    ReadZeltDword(kPanelKey, u"MicroIconDuration", m_microIconDuration);
    ReadZeltDword(kPanelKey, u"CarouselThreshold", m_carouselThreshold);
    std::int32_t flag = 0;
    if (ReadZeltDword(kPanelKey, u"MinimizeEnabled", flag))
        m_minimizeEnabled = flag != 0;
    ReadZeltDword(kPanelKey, u"MinimizeTimerCount", m_minimizeTimerCount);
    flag = 0;
    if (ReadZeltDword(kTodayItemKey, u"Enabled", flag))
        m_todayItemEnabled = flag != 0;

    struct Watch {
        const char16_t *key;
        const char16_t *value;
        void (QxvPentara::*call)(int);
    };
    // Must hold as many rows as m_watches, whose size bounds the loop below. The two format values
    // share one handler, so a change to either raises the same event.
    const Watch watches[] = {
        {kPanelKey, u"LastUpdate", &QxvPentara::MainThreadZeltUpdate},
        {kCustomizedKey, u"SendKey", &QxvPentara::MainThreadSendKeyUpdate},
        {kCustomizedKey, u"Enabled", &QxvPentara::MainThreadGizmoStatus},
        {kFormatsKey, u"STFmt", &QxvPentara::MainThreadTimeDateFmt},
        {kFormatsKey, u"SSDte", &QxvPentara::MainThreadTimeDateFmt},
        {kPanelKey, u"MinimizeEnabled", &QxvPentara::MainThreadMinimizeMode},
    };
    for (std::size_t i = 0; i < m_watches.size(); ++i) {
        // Copied out of the row because the callback outlives this local table.
        const auto call = watches[i].call;
        m_watches[i].Init(watches[i].key, watches[i].value, [this, call] { PostToUi(call); });
        m_watches[i].Start();
    }
    // The watches start before this first read, so a change to "LastUpdate" that arrives during it
    // still posts another full read instead of being missed.
    UpdateZeltDB();
}

// Posted calls hold a bare pointer to this panel. Cancelling before the watches are stopped would
// let a late callback post a call that runs on a destroyed object.
QxvPentara::~QxvPentara()
{
    DebugPrint(u"QxvPentara QxvPentara::~QxvPentara()");
    // Stopping waits for a watch callback in flight; what they posted is then cancelled.
    for (RegistryNotify &watch : m_watches)
        watch.Stop();
    if (CThreadDispatcher *dispatcher = CThreadDispatcher::Find())
        dispatcher->CancelAll(m_dispatchId);
}

// Positions 0 and 5 both give place 0, and position 1 gives 4. Since % keeps the sign of its left
// side, the second step brings negatives back into range: for 7, (5 - 7) % 5 is -2, plus 5 is 3.
int QxvPentara::PlaceOf(int position)
{
    // Scripts keep positions within 0 to 5; any other still lands on a place.
    return ((kPlaces - position) % kPlaces + kPlaces) % kPlaces;
}

void QxvPentara::PostToUi(void (QxvPentara::*call)(int))
{
    // With no dispatcher the change is dropped. The argument 1 is a filler that the handlers
    // ignore.
    if (CThreadDispatcher *dispatcher = CThreadDispatcher::Find())
        dispatcher->Post(m_dispatchId, [this, call] { (this->*call)(1); });
}

// Refreshes the places in registry order, 0 to 4, not in script position order. A failed read
// leaves the field's earlier value standing, except for the phone number.
void QxvPentara::UpdateZeltDB()
{
    DebugPrint(u"QxvPentara QxvPentara::UpdateZeltDB()");
    for (int i = 0; i < kPlaces; ++i) {
        const std::u16string key = SubKey(kPanelKey, Number(i));
        Place &place = m_places[static_cast<std::size_t>(i)];
        DebugPrint(u"QxvPentara People === %d ===", (kPlaces - i) % kPlaces);
        ReadZeltString(key, u"Name", place.name);
        // Cleared when it can't be read, so that a place whose contact has no number does not go
        // on showing the previous contact's.
        if (!ReadZeltString(key, u"Phone", place.phone))
            place.phone = Bstrlib::BString();
        ReadZeltString(key, u"Image", place.image);
        DebugPrint(u"QxvPentara %s, %s, %s", Text(place.name), Text(place.phone), Text(place.image));
        ReadZeltDword(key, u"MissedCallCount", place.missedCalls);
        ReadZeltDword(key, u"MessageCount", place.messages);
        ReadZeltDword(key, u"BirthdayDaysCount", place.birthdayDays);
        ReadZeltDword(key, u"AnniversaryDaysCount", place.anniversaryDays);
        ReadZeltDword(key, u"Notifications", place.notifications);
        DebugPrint(u"QxvPentara %d, %d, %d, %d, %d", place.missedCalls, place.messages, place.birthdayDays,
                   place.anniversaryDays, place.notifications);
    }
}

// Like the getters after it, answers from the last UpdateZeltDB without touching the registry, and
// accepts any position because PlaceOf wraps it.
Bstrlib::BString QxvPentara::GetContactName(int position)
{
    const int place = PlaceOf(position);
    const Bstrlib::BString &value = m_places[static_cast<std::size_t>(place)].name;
    DebugPrint(u"QxvPentara QxvPentara::GetContactName() %d %s", place, Text(value));
    return value;
}

Bstrlib::BString QxvPentara::GetContactPhone(int position)
{
    const int place = PlaceOf(position);
    const Bstrlib::BString &value = m_places[static_cast<std::size_t>(place)].phone;
    DebugPrint(u"QxvPentara QxvPentara::GetContactPhone() %d %s", place, Text(value));
    return value;
}

Bstrlib::BString QxvPentara::GetContactImagePath(int position)
{
    const int place = PlaceOf(position);
    const Bstrlib::BString &value = m_places[static_cast<std::size_t>(place)].image;
    DebugPrint(u"QxvPentara QxvPentara::GetContactImagePath() %d %s", place, Text(value));
    return value;
}

int QxvPentara::GetMissedCallCount(int position)
{
    const int place = PlaceOf(position);
    const int value = m_places[static_cast<std::size_t>(place)].missedCalls;
    DebugPrint(u"QxvPentara QxvPentara::GetMissedCallCount() %d %d", place, value);
    return value;
}

int QxvPentara::GetUnReadMessagesCount(int position)
{
    const int place = PlaceOf(position);
    const int value = m_places[static_cast<std::size_t>(place)].messages;
    DebugPrint(u"QxvPentara::GetUnReadMessagesCount() %d %d", place, value);
    return value;
}

int QxvPentara::GetBirthdayDaysCount(int position)
{
    const int place = PlaceOf(position);
    const int value = m_places[static_cast<std::size_t>(place)].birthdayDays;
    DebugPrint(u"QxvPentara QxvPentara::GetBirthdayDaysCount() %d %d", place, value);
    return value;
}

int QxvPentara::GetAnniversaryDayCount(int position)
{
    const int place = PlaceOf(position);
    const int value = m_places[static_cast<std::size_t>(place)].anniversaryDays;
    DebugPrint(u"QxvPentara QxvPentara::GetAnniversaryDayCount() %d %d", place, value);
    return value;
}

int QxvPentara::GetNotifications(int position)
{
    const int place = PlaceOf(position);
    const int value = m_places[static_cast<std::size_t>(place)].notifications;
    DebugPrint(u"QxvPentara QxvPentara::GetNotifications() %d %d", place, value);
    return value;
}

void QxvPentara::SetZeltGizmoActive(bool active)
{
    // A missing value counts as 0, so switching off then writes nothing. The comparison also
    // spares a flush, and a change to a value this panel itself watches, when the state is already
    // right. A stored 2 is rewritten as 1 when switching on.
    std::int32_t current = 0;
    ReadZeltDword(kCustomizedKey, u"Enabled", current);
    const std::uint32_t wanted = active ? 1 : 0;
    if (static_cast<std::uint32_t>(current) != wanted)
        WriteZeltDword(kCustomizedKey, u"Enabled", wanted);
}

int QxvPentara::GetWheelFilterCount()
{
    std::int32_t count = 10;
    if (!ReadZeltDword(kCustomizedKey, u"WheelMsgFilter", count)) {
        DebugPrint(u"QxvPentara QxvPentara::GetWheelFilterCount() read key REG_ZELT_WHEEL_FILTER fail");
        return 10;
    }
    return count;
}

lodrin::fixed QxvPentara::GetTickCount()
{
    // The shift leaves only the low 16 bits of the count, as the whole part of a 16.16 number. The
    // result therefore turns negative from 32768 and starts over every 65536 ticks: a count of
    // 65541 reads as 5. Use it for short differences, not as an absolute time.
    return lodrin::fixed::FromRaw(static_cast<std::int32_t>(platform::clock::TickCount() << 16));
}

int QxvPentara::ToInteger(lodrin::fixed value)
{
    // The cast cuts toward zero: raw 98304 (1.5) gives 1, and raw -98304 gives -1.
    return static_cast<int>(static_cast<float>(value.Raw()) * (1.0f / 65536.0f));
}

// Zelt_MOP_OPEN only resets the missed calls and starts no program. The other actions start it
// with the place number and the action's word: position 2 with Zelt_MOP_CALL gives "-open 3
// -mop:Call".
void QxvPentara::NotifyZeltService(int position, int action)
{
    const int place = PlaceOf(position);
    DebugPrint(u"QxvPentara QxvPentara::NotifyZeltService() %d, %d", place, action);
    if (action == Zelt_MOP_OPEN) {
        // The "Pos_" values are numbered by position, not by place, so the position is wrapped
        // without being mirrored: 5 becomes 0 and -1 becomes 4.
        ResetMissedCalls(((position % kPlaces) + kPlaces) % kPlaces);
        return;
    }
    const std::u16string commandLine = u"-open " + Number(place) + u" -mop:" + ActionWord(action);
    platform::process::StartProgram(m_contactCardLaunch.view(), commandLine);
    DebugPrint(u"QxvPentara QxvPentara::NotifyZeltService() %s %s", Text(m_contactCardLaunch), commandLine.c_str());
}

int QxvPentara::GetZeltAppContactIDByPosition(int position)
{
    DebugPrint(u"QxvPentara QxvPentara::GetZeltAppContactIDByPosition()");
    Bstrlib::BString text;
    if (!ReadZeltString(kZeltAppKey, u"Pos_" + Number(position), text))
        return 0;
    // Nine digits at most, so the cast to int can't overflow. A missing or non-numeric text gives
    // 0.
    return static_cast<int>(DecimalOf(text, 9));
}

// Looks up the contact's id by position, then moves its sum to "MissedCallsPrev" and sets the sum
// to zero: a sum of "3" leaves Prev "3" and Sum "0".
void QxvPentara::ResetMissedCalls(int position)
{
    const int id = GetZeltAppContactIDByPosition(position);
    const std::u16string key = SubKey(kZeltAppKey, u"Contact_" + Number(id) + u"\\Data");
    Bstrlib::BString sum;
    if (!ReadZeltString(key, u"MissedCallsSum", sum))
        return;
    const std::u16string text(sum.view().substr(0, 10));
    // A sum of zero, or one that is not a number, ends here, so a second open does not overwrite
    // the previous count with 0.
    if (DecimalOf(Bstrlib::BString(text), 10) <= 0)
        return;
    // Saved before the sum is cleared, so that stopping between the two writes does not lose the
    // count.
    WriteZeltString(key, u"MissedCallsPrev", text);
    WriteZeltString(key, u"MissedCallsSum", u"0");
}

// The places are read again before the event, because handlers fetch the new values through the
// getters.
void QxvPentara::MainThreadZeltUpdate(int)
{
    DebugPrint(u"QxvPentara QxvPentara::MainThreadZeltUpdate()");
    UpdateZeltDB();
    OnZeltUpdate.invoke(1);
}

void QxvPentara::MainThreadSendKeyUpdate(int)
{
    DebugPrint(u"QxvPentara QxvPentara::MainThreadSendKeyUpdate()");
    OnSendKeyUpdate.invoke(1);
}

void QxvPentara::MainThreadGizmoStatus(int)
{
    DebugPrint(u"QxvPentara QxvPentara::MainThreadGizmoStatus()");
    OnGizmoStatusUpdate.invoke(1);
}

void QxvPentara::MainThreadTimeDateFmt(int)
{
    DebugPrint(u"QxvPentara QxvPentara::MainThreadTimeDateFmt()");
    OnTimeDateFmtUpdate.invoke(1);
}

void QxvPentara::MainThreadMinimizeMode(int)
{
    DebugPrint(u"QxvPentara QxvPentara::MainThreadMinimizeMode()");
    std::int32_t flag = 0;
    // A failed read keeps the last known mode, and the event is raised either way. The timer count
    // is not read again here.
    if (ReadZeltDword(kPanelKey, u"MinimizeEnabled", flag))
        m_minimizeEnabled = flag != 0;
    OnMinimizeModeUpdate.invoke(1);
}

} // namespace Trelin::Operator::Krel::Pentara
