#pragma once
// The item's settings under HKCU "Software\Qxv\Trelin" and the registry values it
// reads elsewhere. A read that fails keeps the default. The two values the item
// writes, "LastLaunch" and "LaunchCounter", are flushed after each write, and a write
// that fails is written to the debug output (the throttle then works from stale
// values, which someone should hear of).
#include <cstdint>
#include <optional>
#include <string_view>

namespace Trelin::Today {

struct ItemLook {
    bool showLogo = false;
    uint32_t backgroundColor = 0;
    uint32_t normalTextColor = 0xFFFFFF;
    uint32_t highlightTextColor = 0xFFFFFF;
    bool useTodayWatermark = true;
};

class ItemSettings {
public:
    static ItemLook ReadLook();
    static bool ReadAutoLaunch();

    // 8 bytes of binary data, a local file time; 0 when missing or of another size.
    static uint64_t ReadLastLaunch();
    static bool SaveLastLaunch(uint64_t localFileTime);
    // SteadyNow() at this process's last write of "LastLaunch", when that write
    // succeeded, wrote lastLaunch, and lastLaunch is not 0 (no launch); else none.
    static std::optional<int64_t> SteadyTimeOfLastLaunch(uint64_t lastLaunch);
    static uint32_t ReadLaunchCounter();
    static bool SaveLaunchCounter(uint32_t counter);

    // HKLM values of others.
    static bool RadioReady();
    static bool DemoPlayed();
    // The shell's item is switched on in the home screen's settings (default yes).
    static bool ItemEnabled();

    // The current local time as a file time.
    static uint64_t LocalNow();
    // A clock in 100 ns units that setting the phone's clock does not move (it runs
    // on from an arbitrary start while this process runs).
    static int64_t SteadyNow();

    // A DWORD of HKCU "Software\Qxv\Trelin", the default when it cannot be read.
    static uint32_t ReadSetting(std::u16string_view name, uint32_t fallback);
};

} // namespace Trelin::Today
