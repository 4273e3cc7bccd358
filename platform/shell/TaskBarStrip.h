#pragma once
// The top strip of the desktop as the phone's system task bar draws it: signal
// bars at the left (crossed out while the radio is off) with the roaming and
// data-off marks beside them, the clock in the middle, the battery with its level
// at the right (a bolt on it while charging), from the emulated device's status
// values in the registry. The marks are home's: one mark for one state.
//   HKLM System\State\Phone "Signal Strength Raw"  0-100
//   HKLM System\State\Phone "Status"               bit 4 set while the phone radio is off,
//                                                   bit 9 while roaming
//   HKLM System\State\Phone "DataServicesDisabled" non-zero while data is off
//   HKLM Software\Trelin\EmulatedDevice "IMSI"    the SIM's identity; none without
//                                                   a SIM, and then no bars
//   HKLM System\State\Battery "Main"               level in bits 16-31, bit 1 while charging
//   HKLM System\State\DateTime "Time"              rewritten when the phone's clock is set
//   HKCU System\State\Phone "Missed Call Count"    missed calls not seen yet
//   HKCU System\State\Messages\SMS\Unread "Count" texts not read yet
// Missed calls and unread texts each have a mark with their count, the counts
// home shows, so that what arrives shows on every page.
// It follows them with registry watches and tells its owner only when what it
// shows changes; the clock changes once a minute, which the owner's timer asks
// about (MillisecondsToNextMinute), and when it is set, which the owner hears of
// to count its minute from the new time. Nothing here wakes up on its own.
#include "platform/clock/LocalTime.h"
#include "platform/registry/RegistryTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform::registry {
class Registry;
}

namespace platform::shell {

class TaskBarStrip {
public:
    struct Shown {
        std::u16string time;    // hours and minutes, in the locale's format
        bool batteryKnown = false;
        std::uint32_t battery = 0; // percent
        bool charging = false;
        std::uint32_t bars = 0;    // 0-5
        bool radioOn = true;
        bool roaming = false;
        bool dataOn = true;
        std::uint32_t missedCalls = 0;
        std::uint32_t unreadTexts = 0;
        bool operator==(const Shown &) const = default;
    };

    static constexpr int kHeight = 52;

    // `changed` runs (on the registry's notification thread or in Refresh's caller)
    // whenever what the strip shows has changed; `clockSet` (on the notification
    // thread) after the phone's clock was set.
    explicit TaskBarStrip(std::function<void()> changed, std::function<void()> clockSet = {});
    ~TaskBarStrip();
    TaskBarStrip(const TaskBarStrip &) = delete;
    TaskBarStrip &operator=(const TaskBarStrip &) = delete;

    // Reads the values now and watches them in the registry of the current device
    // root from now on (again after the root changed). False when no watch could be made.
    bool Follow();
    // No change callback runs after this returns.
    void StopFollowing();

    // Reads the values and the local time; true (after calling `changed`) when what
    // the strip shows is different now.
    bool Refresh();
    Shown Current() const;

    // Draws the strip into the desktop's XRGB pixels, rows 0 to kHeight - 1.
    void Paint(std::uint32_t *pixels, int stride, int width, int height) const;

    // What the device's values and the local time show.
    static Shown Read();
    static Shown Read(const platform::clock::SystemTime &now);
    // Signal bars for a raw strength of 0-100: none for 0, one per started fifth.
    static std::uint32_t BarsFor(std::uint32_t strength);
    // Until the minute of `now` ends (1 to 60,000).
    static std::uint32_t MillisecondsToNextMinute(const platform::clock::SystemTime &now);

private:
    void CloseWatches();

    std::function<void()> m_changed;
    std::function<void()> m_clockSet;
    mutable std::mutex m_mutex;
    Shown m_shown;
    // The watches close on the registry that made them, whatever the process's
    // registry is by then.
    std::shared_ptr<platform::registry::Registry> m_registry;
    std::vector<platform::registry::Notification> m_watches;
};

} // namespace platform::shell
