#pragma once
// The shell library's sound-file functions: open a sound file (WAV), play it
// without waiting, stop the process's sounds, close. Sounds play through SDL's
// audio (set SDL_AUDIODRIVER=dummy where there is no sound card); what is
// playing can be read back, and tests can hold playback where it stands.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::media {

using HRESULT = int32_t;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = HRESULT(0x80004005);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
constexpr HRESULT E_OUTOFMEMORY = HRESULT(0x8007000E);
constexpr HRESULT E_HANDLE = HRESULT(0x80070006);
// The file is missing or is not a sound the layer can read.
constexpr HRESULT E_FILE_NOT_FOUND = HRESULT(0x80070002);

// Handles are ids, never addresses: a stale or repeated close is an error, not
// a crash, and ids are not reused.
using HSOUND = struct SoundHandle__ *;

enum SND_SCOPE : uint32_t { SND_SCOPE_PROCESS = 0x1 };

// Opens a sound file by its device path; *sound is null on failure. The file is
// checked here (a regular WAV file inside the device root, within the sound
// files' size bound: platform/sound/SoundFile.h) and read and decoded on the
// layer's loading thread, so the call never waits on the file.
HRESULT SndOpen(const char16_t *path, HSOUND *sound);
// Starts playing from the beginning and returns at once; a sound already
// playing starts over, and one still loading starts once it is loaded (it counts
// as playing meanwhile; one that turns out not to decode never plays). No flags
// are defined (0).
HRESULT SndPlayAsync(HSOUND sound, uint32_t flags);
// Stops every sound of this process; the handle must be null. Handles stay open.
HRESULT SndStop(SND_SCOPE scope, HSOUND sound);
// Ends the handle's playback and releases it.
HRESULT SndClose(HSOUND sound);

// Observation for tests and tools.
bool IsPlaying(HSOUND sound);
// The paths (as opened) of the sounds now playing, in the order they started.
std::vector<std::u16string> PlayingSounds();
size_t OpenSoundCount();
// While held, playing sounds stay where they are and output is silent.
void SetPlaybackHeld(bool held);

} // namespace platform::media
