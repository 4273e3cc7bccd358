/*
 * Turns status values in the registry and the local time into one snapshot, and draws that
 * snapshot as a strip of pixels. Follow sets up registry watches; their callbacks run Refresh,
 * which reads a whole new snapshot and calls the owner's change callback only if it differs from
 * the stored one. Paint works from a copy of the stored snapshot and reads no registry itself. One
 * mutex guards the snapshot, the registry pointer and the watch list, and it is released before
 * callbacks run or watches close. The watches hold a bare pointer to the strip, so the destructor
 * closes them first.
 */
#include "platform/shell/TaskBarStrip.h"

#include "platform/clock/LocaleFormat.h"
#include "platform/gdi/Dib.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/TextDraw.h"
#include "platform/net/DataLink.h"
#include "platform/registry/DeviceRegistry.h"
#include "platform/phone/RadioState.h"
#include "platform/phone/SimIdentity.h"
#include "platform/registry/Registry.h"

#include <algorithm>
#include <string>
#include <utility>

namespace platform::shell {
namespace gdi = platform::gdi;
namespace registry = platform::registry;
namespace {

constexpr std::u16string_view kBatteryKey = u"System\\State\\Battery";
constexpr std::u16string_view kBatteryValue = u"Main";
constexpr std::u16string_view kSignalValue = u"Signal Strength Raw";
constexpr std::u16string_view kStatusValue = u"Status";
constexpr std::u16string_view kDataOffValue = u"DataServicesDisabled";
constexpr std::u16string_view kDateTimeKey = u"System\\State\\DateTime";
constexpr std::u16string_view kTimeValue = u"Time";
constexpr std::u16string_view kMissedValue = u"Missed Call Count";
constexpr std::u16string_view kSmsUnreadKey = u"System\\State\\Messages\\SMS\\Unread";
constexpr std::u16string_view kCountValue = u"Count";

constexpr gdi::COLORREF kBackground = gdi::RGB(0x0C, 0x2A, 0x4A);
constexpr gdi::COLORREF kForeground = gdi::RGB(255, 255, 255);
constexpr gdi::COLORREF kUnlit = gdi::RGB(0x3A, 0x5A, 0x7A);
constexpr gdi::COLORREF kRadioOff = gdi::RGB(0xE0, 0x40, 0x30);
constexpr gdi::COLORREF kCharge = gdi::RGB(0x4C, 0xD9, 0x64);
constexpr gdi::COLORREF kCharging = gdi::RGB(0xFF, 0xCC, 0x00);
constexpr gdi::COLORREF kLow = gdi::RGB(0xFF, 0x3B, 0x30);
// Missed calls in home's colour for them.
constexpr gdi::COLORREF kMissed = gdi::RGB(0xFF, 0x80, 0x70);
constexpr std::uint32_t kLowBattery = 15;

// Signal bars: five, each 6 wide with 3 between, rising from 6 to 22 pixels.
constexpr int kBarsLeft = 14;
// The bottom edge is exclusive: the tallest bar fills rows 15 to 36, which leaves 15 rows free
// above and below it in a strip of 52.
constexpr int kBarsBottom = 37;
// The battery's body; its nub sits to the right, its level text to the left.
constexpr int kBatteryLeft = 420;
constexpr int kBatteryTop = 17;
constexpr int kBatteryWidth = 40;
constexpr int kBatteryHeight = 19;
// The marks beside the bars: roaming, then data off.
constexpr int kRoamingLeft = kBarsLeft + 50;
constexpr int kDataLeft = kRoamingLeft + 18;
// Then what arrived: missed calls, unread texts, each a sign and its count.
constexpr int kMissedLeft = kDataLeft + 22;
constexpr int kTextsLeft = kMissedLeft + 48;
// The lefts work out as 64 for roaming, 82 for data, 104 for missed calls and 152 for texts, so
// the missed calls' box, 46 wide, ends 2 pixels before the texts.
constexpr int kArrivalWidth = 46;

// The clock's font, else the battery level's.
gdi::Font *StripFont(bool clock)
{
    // A negative height asks for a character size instead of a line height, as in GDI. If the
    // named face cannot be made, the stock font stands in.
    auto make = [](int size, bool heavy) {
        gdi::LogFont description;
        description.height = -size;
        description.weight = heavy ? gdi::FW_BOLD : gdi::FW_NORMAL;
        description.faceName = u"DejaVu Sans";
        auto made = gdi::Font::Create(description);
        return made ? made : gdi::Font::Stock();
    };
    static const std::shared_ptr<gdi::Font> clockFont = make(22, true);
    static const std::shared_ptr<gdi::Font> levelFont = make(16, false);
    return (clock ? clockFont : levelFont).get();
}

void Outline(gdi::Dib &dib, int left, int top, int width, int height, int thickness, gdi::COLORREF colour)
{
    dib.Fill({left, top, left + width, top + thickness}, colour);
    dib.Fill({left, top + height - thickness, left + width, top + height}, colour);
    dib.Fill({left, top, left + thickness, top + height}, colour);
    dib.Fill({left + width - thickness, top, left + width, top + height}, colour);
}

// What is off is crossed out: two strokes 3 pixels thick across a square of that side.
void PaintCross(gdi::Dib &dib, int left, int top, int side)
{
    for (int step = 0; step + 3 <= side; ++step) {
        dib.Fill({left + step, top + step, left + step + 3, top + step + 3}, kRadioOff);
        dib.Fill({left + side - 3 - step, top + step, left + side - step, top + step + 3}, kRadioOff);
    }
}

void PaintSignal(gdi::Dib &dib, const TaskBarStrip::Shown &shown)
{
    // Bar 0 is 6 high and bar 4 is 22. With 3 bars shown, bars 0 to 2 are lit and the other two
    // stay in the dim colour, so the scale is visible even at none.
    for (int bar = 0; bar < 5; ++bar) {
        const int left = kBarsLeft + bar * 9;
        const int height = 6 + bar * 4;
        dib.Fill({left, kBarsBottom - height, left + 6, kBarsBottom},
                 std::uint32_t(bar) < shown.bars ? kForeground : kUnlit);
    }
    if (!shown.radioOn)
        PaintCross(dib, kBarsLeft + 6, 16, 22);
}

// "R" while roaming; the data arrows, crossed out, while data is off.
void PaintNetworkMarks(gdi::Dib &dib, const TaskBarStrip::Shown &shown)
{
    constexpr std::uint32_t format = gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX;
    if (shown.roaming) {
        gdi::Rect box{kRoamingLeft, 15, kRoamingLeft + 16, 39};
        gdi::DrawText(&dib, StripFont(false), u"R", box, format, kForeground);
    }
    if (!shown.dataOn) {
        gdi::Rect box{kDataLeft, 15, kDataLeft + 18, 39};
        gdi::DrawText(&dib, StripFont(false), u"\u21C5", box, format, kForeground);
        PaintCross(dib, kDataLeft + 1, 19, 16);
    }
}

// A count that reads whole in the mark's width: more than 99 is "99+".
std::u16string CountText(std::uint32_t count)
{
    const std::string digits = count > 99 ? std::string("99+") : std::to_string(count);
    return std::u16string(digits.begin(), digits.end());
}

// A handset with the missed calls' count, an envelope with the unread texts';
// neither while there is nothing to see.
void PaintArrivals(gdi::Dib &dib, const TaskBarStrip::Shown &shown)
{
    constexpr std::uint32_t format = gdi::DT_LEFT | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX;
    const struct {
        std::uint32_t count;
        int left;
        char16_t sign;
        gdi::COLORREF ink;
    } arrivals[] = {{shown.missedCalls, kMissedLeft, u'\u260E', kMissed},
                    {shown.unreadTexts, kTextsLeft, u'\u2709', kForeground}};
    // Each mark has a fixed place, so the unread texts do not move when the missed calls go away.
    for (const auto &arrival : arrivals) {
        if (arrival.count == 0)
            continue;
        const std::u16string text = std::u16string(1, arrival.sign) + CountText(arrival.count);
        gdi::Rect box{arrival.left, 15, arrival.left + kArrivalWidth, 39};
        gdi::DrawText(&dib, StripFont(false), text, box, format, arrival.ink);
    }
}

// A bolt on the battery while it charges, light with a dark rim so that it reads on
// the fill and on the empty body alike.
void PaintChargingBolt(gdi::Dib &dib)
{
    constexpr std::uint32_t format = gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX;
    constexpr std::u16string_view kBolt = u"\u26A1";
    // Four dark copies, each shifted by one pixel, form the rim. They have to come before the
    // light bolt, which they would otherwise cover.
    for (const auto &[dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
        gdi::Rect rim{kBatteryLeft + dx, kBatteryTop + dy, kBatteryLeft + kBatteryWidth + dx,
                      kBatteryTop + kBatteryHeight + dy};
        gdi::DrawText(&dib, StripFont(false), kBolt, rim, format, kBackground);
    }
    gdi::Rect body{kBatteryLeft, kBatteryTop, kBatteryLeft + kBatteryWidth, kBatteryTop + kBatteryHeight};
    gdi::DrawText(&dib, StripFont(false), kBolt, body, format, kForeground);
}

void PaintBattery(gdi::Dib &dib, const TaskBarStrip::Shown &shown)
{
    const gdi::COLORREF frame = shown.batteryKnown ? kForeground : kUnlit;
    Outline(dib, kBatteryLeft, kBatteryTop, kBatteryWidth, kBatteryHeight, 2, frame);
    dib.Fill({kBatteryLeft + kBatteryWidth, kBatteryTop + 5, kBatteryLeft + kBatteryWidth + 4,
              kBatteryTop + kBatteryHeight - 5},
             frame);
    if (!shown.batteryKnown)
        return;
    // The frame takes 2 pixels on each side and a gap 1 more, which leaves 34 for the fill.
    const int inner = kBatteryWidth - 6;
    // Rounded up so that the smallest charge still shows: 1 percent gives 133 / 100 = 1 pixel, 50
    // gives 17, 100 gives 34, and 0 gives none.
    const int filled = int((std::uint32_t(inner) * shown.battery + 99) / 100);
    // Charging wins over low, so a battery at 10 percent on a charger is yellow, not red.
    const gdi::COLORREF fill = shown.charging ? kCharging : shown.battery <= kLowBattery ? kLow : kCharge;
    dib.Fill({kBatteryLeft + 3, kBatteryTop + 3, kBatteryLeft + 3 + filled, kBatteryTop + kBatteryHeight - 3}, fill);
    if (shown.charging)
        PaintChargingBolt(dib);

    std::u16string text;
    for (char c : std::to_string(shown.battery) + "%")
        text.push_back(char16_t(c));
    // Right-aligned against a fixed edge 8 pixels left of the battery, so the percent sign stays
    // put as the digits grow from one to three.
    gdi::Rect box{kBatteryLeft - 70, 0, kBatteryLeft - 8, TaskBarStrip::kHeight};
    gdi::DrawText(&dib, StripFont(false), text, box,
                  gdi::DT_RIGHT | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX, kForeground);
}

} // namespace

TaskBarStrip::TaskBarStrip(std::function<void()> changed, std::function<void()> clockSet)
    : m_changed(std::move(changed)), m_clockSet(std::move(clockSet))
{
    // Opened now, while the desktop is still hidden, rather than at its first paint:
    // finding and opening a font is most of that paint.
    StripFont(true);
    StripFont(false);
}

TaskBarStrip::~TaskBarStrip() { StopFollowing(); }

bool TaskBarStrip::Follow()
{
    // Earlier watches go first: the new list replaces the old handles below, and after that
    // nothing could close them.
    StopFollowing();
    Refresh();
    std::shared_ptr<registry::Registry> opened = registry::Registry::Process();
    if (!opened || !opened->IsOpen())
        return false;
    constexpr registry::Key kMachine = registry::HKEY_LOCAL_MACHINE, kUser = registry::HKEY_CURRENT_USER;
    // Apart from the clock's, each entry is a value that Read uses. A value added to Read but not
    // here would show its change only at the next Refresh from some other cause.
    const struct {
        registry::Key root;
        std::u16string_view key;
        std::u16string_view value;
        bool clock;
    } watched[] = {
        {kMachine, kBatteryKey, kBatteryValue, false},
        {kMachine, platform::phone::kPhoneStateKey, kSignalValue, false},
        {kMachine, platform::phone::kPhoneStateKey, kStatusValue, false},
        {kMachine, platform::phone::kPhoneStateKey, kDataOffValue, false},
        {kMachine, registry::kEmulationKey, platform::phone::SimValueName(platform::phone::SimValue::Imsi), false},
        {kMachine, kDateTimeKey, kTimeValue, true},
        {kUser, platform::phone::kPhoneStateKey, kMissedValue, false},
        {kUser, kSmsUnreadKey, kCountValue, false}};
    std::vector<registry::Notification> watches;
    for (const auto &entry : watched) {
        registry::Notification watch = 0;
        const bool clock = entry.clock;
        if (opened->NotifyCallback(
                entry.root, entry.key, entry.value,
                [this, clock](registry::Notification, std::uintptr_t, const std::uint8_t *, std::uint32_t) {
                    // The callback ignores the data it is handed and reads everything again, since
                    // the bars depend on the signal, the radio and the SIM together.
                    Refresh();
                    // Called even when Refresh found nothing new: setting the clock within the
                    // same minute leaves the shown time alone but still moves the minute's end.
                    if (clock && m_clockSet)
                        m_clockSet();
                },
                0, watch) == registry::ERROR_SUCCESS)
            watches.push_back(watch);
    }
    {
        std::lock_guard lock(m_mutex);
        m_registry = opened;
        m_watches = watches;
    }
    // A change made between the first reading and the watches is not lost.
    Refresh();
    // True only if every entry got its watch; when some failed, the others stay in force.
    return watches.size() == std::size(watched);
}

void TaskBarStrip::StopFollowing()
{
    std::shared_ptr<registry::Registry> opened;
    std::vector<registry::Notification> watches;
    {
        std::lock_guard lock(m_mutex);
        // Taking both out under the lock lets a second call do nothing: it finds an empty list, so
        // the null registry pointer is not used.
        opened = std::move(m_registry);
        watches.swap(m_watches);
    }
    // Outside the lock: a callback that is running takes it.
    for (registry::Notification watch : watches)
        opened->CloseNotification(watch);
}

bool TaskBarStrip::Refresh()
{
    const Shown now = Read();
    {
        std::lock_guard lock(m_mutex);
        if (now == m_shown)
            return false;
        m_shown = now;
    }
    // Called with the lock released, so that the callback may call Current or Paint, which take
    // it.
    if (m_changed)
        m_changed();
    return true;
}

TaskBarStrip::Shown TaskBarStrip::Current() const
{
    std::lock_guard lock(m_mutex);
    return m_shown;
}

TaskBarStrip::Shown TaskBarStrip::Read() { return Read(platform::clock::GetLocalTime()); }

TaskBarStrip::Shown TaskBarStrip::Read(const platform::clock::SystemTime &now)
{
    using platform::registry::Key;
    Shown shown;
    // The time has no seconds, so within one minute the clock alone does not make two snapshots
    // differ and causes no redraw.
    shown.time = platform::clock::FormatTime(now, platform::clock::kTimeNoSeconds, nullptr);
    std::uint32_t battery = 0;
    // For example, 0x00320002 gives a level of 0x32, or 50 percent, with charging on. Levels above
    // 100 are cut to 100. If the read fails, batteryKnown stays false and the battery is drawn as
    // a dim, empty frame.
    if (platform::registry::TryReadDword(Key::LocalMachine, kBatteryKey, kBatteryValue, battery)) {
        shown.batteryKnown = true;
        shown.battery = std::min<std::uint32_t>(battery >> 16, 100);
        shown.charging = (battery & 2u) != 0;
    }
    const std::uint32_t status = platform::registry::ReadDword(Key::LocalMachine, platform::phone::kPhoneStateKey, kStatusValue);
    shown.radioOn = (status & platform::phone::kStatusRadioOff) == 0;
    shown.roaming = (status & platform::net::kRoamingBit) != 0;
    shown.dataOn =
        platform::registry::ReadDword(Key::LocalMachine, platform::phone::kPhoneStateKey, kDataOffValue) == 0;
    shown.missedCalls = platform::registry::ReadDword(Key::CurrentUser, platform::phone::kPhoneStateKey, kMissedValue);
    shown.unreadTexts = platform::registry::ReadDword(Key::CurrentUser, kSmsUnreadKey, kCountValue);
    // Without a SIM the phone is on no operator's network, as home says: no bars.
    if (shown.radioOn && !platform::phone::ReadSimValue(platform::phone::SimValue::Imsi).empty())
        shown.bars = BarsFor(platform::registry::ReadDword(Key::LocalMachine, platform::phone::kPhoneStateKey, kSignalValue));
    return shown;
}

std::uint32_t TaskBarStrip::BarsFor(std::uint32_t strength)
{
    // Adding 19 rounds up: 0 gives 19 / 20 = 0 bars, 1 gives 1, 20 gives 39 / 20 = 1, 21 gives 2
    // and 100 gives 5. A higher strength counts as 100.
    return (std::min<std::uint32_t>(strength, 100) + 19) / 20;
}

std::uint32_t TaskBarStrip::MillisecondsToNextMinute(const platform::clock::SystemTime &now)
{
    // At 45.250 seconds into the minute the result is 60000 - 45250 = 14750. The caps keep an
    // out-of-range second or millisecond from wrapping the subtraction, so the wait is at least 1.
    const std::uint32_t into = std::min<std::uint32_t>(now.second, 59) * 1000u + std::min<std::uint32_t>(now.milliseconds, 999);
    return 60000u - into;
}

void TaskBarStrip::Paint(std::uint32_t *pixels, int stride, int width, int height) const
{
    // A copy, so the lock is not held while drawing; a change made meanwhile has to wait for the
    // next paint.
    const Shown shown = Current();
    const int rows = std::min(kHeight, height);
    if (!pixels || width < 1 || rows < 1)
        return;
    // Drawn aside first and copied at the end, because the drawing calls work on a Dib and the
    // target is a bare pixel buffer.
    auto dib = gdi::Dib::Create(width, rows);
    if (!dib)
        return;
    {
        // The fonts are shared by every strip; a font is used on one thread at a time.
        static std::mutex fontMutex;
        std::lock_guard lock(fontMutex);
        dib->Fill({0, 0, width, rows}, kBackground);
        PaintSignal(*dib, shown);
        PaintNetworkMarks(*dib, shown);
        PaintArrivals(*dib, shown);
        // The box spans the whole width, so the clock is centred on the desktop whatever marks are
        // shown at its sides.
        gdi::Rect box{0, 0, width, rows};
        gdi::DrawText(dib.get(), StripFont(true), shown.time, box,
                      gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX, kForeground);
        PaintBattery(*dib, shown);
    }
    for (int y = 0; y < rows; ++y) {
        // The stride counts pixels, not bytes, as the pointer steps in 32-bit units.
        std::uint32_t *row = pixels + std::size_t(y) * std::size_t(stride);
        for (int x = 0; x < width; ++x)
            row[x] = gdi::Dib::ToXrgb(dib->At(x, y));
    }
}

} // namespace platform::shell
