/*
 * Turns the bytes of a WAV file into samples in the mixer's output format. LooksLikeWave is a
 * cheap test of the first twelve bytes, which DecodeWave repeats before SDL parses the file. The
 * audio is then converted in a scratch buffer and copied into a shared vector of its final size; a
 * refusal gives null instead.
 */
#include "platform/media/WaveDecoder.h"

#include "platform/window/SdlLibrary.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace platform::media {

bool LooksLikeWave(std::string_view head)
{
    return head.size() >= 12 && (head.substr(0, 4) == "RIFF" || head.substr(0, 4) == "RF64") &&
           head.substr(8, 4) == "WAVE";
}

SoundMixer::Samples DecodeWave(const std::string &bytes)
{
    // The size is passed to SDL as an int below, so a larger one could not be expressed.
    if (!LooksLikeWave(bytes) || bytes.size() > std::size_t(INT32_MAX))
        return nullptr;
    const window::SdlLibrary &sdl = window::SdlLibrary::Get();
    SDL_AudioSpec spec;
    Uint8 *buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close the memory stream itself, also when loading fails.
    if (!sdl.LoadWAV_RW(sdl.RWFromConstMem(bytes.data(), int(bytes.size())), 1, &spec, &buffer, &length))
        return nullptr;
    SoundMixer::Samples result;
    SDL_AudioCVT cvt;
    if (sdl.BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, kMixChannels, kMixRate) >= 0) {
        // The conversion works in place in a buffer len_mult times the input, and
        // leaves len_ratio times it: both are refused past the bound, not tried.
        const double work = double(length) * double(std::max(cvt.len_mult, 1));
        // With a length of 1000, a len_mult of 8 and a len_ratio of 4, the scratch buffer takes
        // 8000 bytes and 4000 are kept.
        const double out = cvt.needed ? double(length) * cvt.len_ratio : double(length);
        if (work <= double(4 * kMaxDecodedBytes) && out <= double(kMaxDecodedBytes) && work <= double(INT32_MAX)) {
            try {
                std::vector<Uint8> converted(static_cast<std::size_t>(work));
                if (length > 0)
                    std::memcpy(converted.data(), buffer, length);
                cvt.buf = converted.data();
                cvt.len = int(length);
                if (cvt.needed == 0 || sdl.ConvertAudio(&cvt) == 0) {
                    const std::size_t made = cvt.needed ? std::size_t(cvt.len_cvt) : std::size_t(length);
                    auto samples =
                        std::make_shared<std::vector<int16_t>>(made / sizeof(int16_t) / kMixChannels * kMixChannels);
                    if (!samples->empty()) // an empty file has no data to copy
                        std::memcpy(samples->data(), converted.data(), samples->size() * sizeof(int16_t));
                    result = std::move(samples);
                }
            } catch (const std::bad_alloc &) {
                result = nullptr;
            }
        }
    }
    // A refused size, a failed conversion and a caught allocation failure all come through here,
    // so SDL's buffer is released on each of them.
    sdl.FreeWAV(buffer);
    return result;
}

} // namespace platform::media
