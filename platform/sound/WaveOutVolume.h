#pragma once
// The wave output's volume: the low 16 bits are the left channel, the high 16
// bits the right. The emulated phone keeps it in the registry so that every
// process (and trelin-device) sees the same volume.
#include <cstdint>

namespace platform::sound {

// 0 on success; device 0 is the only wave output.
std::uint32_t waveOutSetVolume(std::uint32_t device, std::uint32_t volume);
std::uint32_t waveOutGetVolume(std::uint32_t device, std::uint32_t *volume);

} // namespace platform::sound
