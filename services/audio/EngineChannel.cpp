/*
 * Translates the engine's published numbers into the shell's enums, with no state of its own.
 */
#include "services/audio/EngineChannel.h"

namespace Trelin::Services::AudioManager {

bool MapEngineStatus(std::uint32_t engineStatus, MP_STATUS &status)
{
    switch (engineStatus) {
    case ENGINE_SEARCHING: status = MP_STATUS_SEARCHING; return true;
    case ENGINE_READY: status = MP_STATUS_READY; return true;
    case ENGINE_NOMUSIC: status = MP_STATUS_NOMUSIC; return true;
    case ENGINE_PLAYING: status = MP_STATUS_PLAYING; return true;
    case ENGINE_PAUSED: status = MP_STATUS_PAUSED; return true;
    case ENGINE_STOPPED: status = MP_STATUS_STOPPED; return true;
    case ENGINE_CLOSED: status = MP_STATUS_CLOSE; return true;
    // Zero lands here too; status is left unwritten, so callers must check the result.
    default: return false;
    }
}

MP_REPEAT_STATUS RepeatFromSetting(std::uint32_t setting)
{
    // Repeat-all is tested first and wins when both bits are set: 0x42 gives MP_REPEAT_ON.
    if (setting & kSettingRepeatAll)
        return MP_REPEAT_ON;
    if (setting & kSettingRepeatOne)
        return MP_REPEAT_ONE;
    return MP_REPEAT_OFF;
}

} // namespace Trelin::Services::AudioManager
