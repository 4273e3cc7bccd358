#pragma once
// Sums the playing sounds into one interleaved 16-bit stereo stream. The voices
// hold their samples already in the output format, so mixing is only addition
// with saturation. Not locked: the owner serialises calls with the audio thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::media {

class SoundMixer {
public:
    using Samples = std::shared_ptr<const std::vector<int16_t>>;

    // Starts (or restarts from the beginning) the voice with this id.
    void Play(uint64_t id, Samples samples);
    // Ends the voice with this id; false when it was not playing.
    bool Stop(uint64_t id);
    void StopAll();

    bool IsPlaying(uint64_t id) const;
    std::vector<uint64_t> Playing() const;

    // Fills `count` interleaved samples; voices that run out end.
    void Mix(int16_t *out, size_t count);

private:
    struct Voice {
        uint64_t id;
        Samples samples;
        size_t position;
    };

    std::vector<Voice> m_voices;
    std::vector<int32_t> m_sum;
};

} // namespace platform::media
