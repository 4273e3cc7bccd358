#pragma once
// A WAV file's bytes turned into the mixer's format (16-bit stereo at the device's
// rate). The file is outside data: its header may declare any shape, so the work
// and the result are bounded before anything of that size is allocated.
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/media/SoundMixer.h"

namespace platform::media {

inline constexpr int kMixRate = 44100;
inline constexpr int kMixChannels = 2;
// About six minutes at the mixer's rate: more than any tone or event sound.
inline constexpr std::size_t kMaxDecodedBytes = std::size_t(64) << 20;

// Whether the bytes start as a WAV file does; the rest is the decoder's to judge.
bool LooksLikeWave(std::string_view head);

// The samples, or null when the bytes are not a WAV SDL reads or would decode to
// more than kMaxDecodedBytes.
SoundMixer::Samples DecodeWave(const std::string &bytes);

} // namespace platform::media
