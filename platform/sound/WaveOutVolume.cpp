/*
 * Stores the wave output's volume as one registry value and reads it back unchanged, both channels
 * packed together. Nothing is cached here, so each read asks the registry.
 */
#include "platform/sound/WaveOutVolume.h"

#include "platform/registry/DeviceRegistry.h"

namespace platform::sound {
namespace {

constexpr std::uint32_t MMSYSERR_BADDEVICEID = 2;
constexpr std::uint32_t MMSYSERR_ERROR = 1;
constexpr std::uint32_t MMSYSERR_INVALPARAM = 11;

} // namespace

std::uint32_t waveOutSetVolume(std::uint32_t device, std::uint32_t volume)
{
    if (device != 0)
        return MMSYSERR_BADDEVICEID;
    return platform::registry::WriteDword(platform::registry::Key::LocalMachine, platform::registry::kEmulationKey,
                                       u"WaveOutVolume", volume)
               ? 0
               : MMSYSERR_ERROR;
}

// The device is checked before the pointer, so a wrong device with a null pointer reports the
// device. Without a stored value both channels read 0xFFFF, full volume.
std::uint32_t waveOutGetVolume(std::uint32_t device, std::uint32_t *volume)
{
    if (device != 0)
        return MMSYSERR_BADDEVICEID;
    if (!volume)
        return MMSYSERR_INVALPARAM;
    *volume = platform::registry::ReadDword(platform::registry::Key::LocalMachine, platform::registry::kEmulationKey,
                                         u"WaveOutVolume", 0xFFFFFFFFu);
    return 0;
}

} // namespace platform::sound
