#pragma once
// The shell library's sound settings: the sound of an event type (all sounds,
// or the phone line's ring tone) and the list of sound files for an event.
//
// The emulated phone keeps them where the system watches them: the ring tone's
// HKCU ControlPanel\Sounds\RingTone0 "Sound" holds the ring-tone file, or
// "*none*" / "*vibrate*" while all sounds are off or on vibrate (the file then
// waits in "SavedSound"). So changing either rewrites "Sound" and its watchers
// hear of it. Ring-tone files are the sound files in \Windows\Rings.
#include <cstdint>
#include <vector>

namespace platform::sound {

using HRESULT = std::int32_t;
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT E_FAIL = HRESULT(0x80004005);
inline constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);

enum SoundEvent : std::uint32_t { SND_EVENT_ALL = 0, SND_EVENT_RINGTONELINE1 = 1 };
enum SoundType : std::uint32_t { SND_SOUNDTYPE_ON = 0, SND_SOUNDTYPE_FILE = 1, SND_SOUNDTYPE_VIBRATE = 2, SND_SOUNDTYPE_NONE = 3 };
inline constexpr std::uint32_t SND_LOCATION_ALL = 0xFFFFFFFFu;
inline constexpr std::size_t kSoundPathUnits = 260;

struct SoundFileInfo {
    char16_t path[kSoundPathUnits] = {};
    char16_t displayName[kSoundPathUnits] = {};
    std::uint32_t type = SND_SOUNDTYPE_ON;
};

HRESULT SndGetSound(SoundEvent event, SoundFileInfo *info);
// The user-interface flag is accepted and not used. An unterminated path or
// name is refused, and so is a ring tone file that CheckSoundFile refuses.
HRESULT SndSetSound(SoundEvent event, const SoundFileInfo *info, bool showUi);
// For the ring tone: "None" and "Vibrate" first, then the ring-tone files.
HRESULT SndGetSoundFileList(SoundEvent event, std::uint32_t locations, std::vector<SoundFileInfo> &list);

inline constexpr const char16_t *kRingTonesFolder = u"\\Windows\\Rings";

// Test control: every SndGetSound fails while set (this process only).
void SetSoundReadsFail(bool fail);

} // namespace platform::sound
