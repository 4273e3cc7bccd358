#pragma once
// The one check every sound file of the device passes before it is stored as a
// ring tone or opened to play: a regular file (never a FIFO, whose open would
// wait for a writer, nor a device or a folder), inside the device root (no link
// out of it), and small enough to load whole. A ring tone is a few seconds of
// sound; a file far larger than any tone is refused before a byte of it is read.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/fs/HostFile.h"

namespace platform::sound {

// About a minute and a half of CD-quality sound.
inline constexpr std::uint64_t kMaxSoundFileBytes = std::uint64_t(16) << 20;

// A descriptor of the sound file at a device path (the engine's redirect taken
// into account), or -1 with the reason in `why`. Never waits.
int OpenSoundFile(std::u16string_view cePath, fs::FileRefusal *why = nullptr);
// Whether OpenSoundFile would open it; nothing stays open.
fs::FileRefusal CheckSoundFile(std::u16string_view cePath);

} // namespace platform::sound
