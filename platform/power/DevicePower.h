#pragma once
// Device power states, addressed by device name ("BKL1:", the backlight). The state
// is kept in the runtime folder, so every process of the user sees the same one;
// setting a new state notifies every power queue (PowerQueue.h) with a transition.
#include <cstdint>
#include <string_view>

namespace platform::power {

// D0 full on .. D4 off; D2 to D4 leave the screen dark.
enum DevicePowerState : int { D0 = 0, D1 = 1, D2 = 2, D3 = 3, D4 = 4 };

inline constexpr char16_t kBacklightDevice[] = u"BKL1:";

// The device's state; a device never set is D0. False for an empty name.
bool GetDevicePower(std::u16string_view device, DevicePowerState &state);
// Stores the state and, when it changed, posts a PBT_TRANSITION (POWER_STATE_ON for
// D0/D1, else POWER_STATE_IDLE) to every power queue. False when the state could not
// be stored or is out of range.
bool SetDevicePower(std::u16string_view device, DevicePowerState state);

// The backlight: on is D0, off is D4.
bool IsBacklightOn();
bool SetBacklight(bool on);

} // namespace platform::power
