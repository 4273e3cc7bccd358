/*
 * Keeps a list of voices, one for each playing id, and adds their samples into the output. Mix
 * moves each voice's position forward and drops the voice once its data is used up, so being in
 * the list is what counts as playing.
 */
#include "platform/media/SoundMixer.h"

#include <algorithm>
#include <limits>

namespace platform::media {

void SoundMixer::Play(uint64_t id, Samples samples)
{
    for (Voice &voice : m_voices) {
        if (voice.id == id) {
            // Replacing the voice in place keeps ids unique in the list, which lets Stop end a
            // sound by erasing a single entry.
            voice.samples = std::move(samples);
            voice.position = 0;
            return;
        }
    }
    m_voices.push_back({id, std::move(samples), 0});
}

bool SoundMixer::Stop(uint64_t id)
{
    const auto it = std::find_if(m_voices.begin(), m_voices.end(), [id](const Voice &v) { return v.id == id; });
    if (it == m_voices.end())
        return false;
    m_voices.erase(it);
    return true;
}

void SoundMixer::StopAll()
{
    m_voices.clear();
}

bool SoundMixer::IsPlaying(uint64_t id) const
{
    return std::any_of(m_voices.begin(), m_voices.end(), [id](const Voice &v) { return v.id == id; });
}

std::vector<uint64_t> SoundMixer::Playing() const
{
    std::vector<uint64_t> ids;
    ids.reserve(m_voices.size());
    for (const Voice &voice : m_voices)
        ids.push_back(voice.id);
    return ids;
}

void SoundMixer::Mix(int16_t *out, size_t count)
{
    if (m_voices.size() == 1) {
        // The common case needs no wide accumulator.
        Voice &voice = m_voices.front();
        const std::vector<int16_t> &data = *voice.samples;
        // The subtraction is unsigned and relies on position never passing the size, which holds
        // because it only grows by `take`.
        const size_t take = std::min(count, data.size() - voice.position);
        std::copy_n(data.data() + voice.position, take, out);
        std::fill(out + take, out + count, int16_t(0));
        voice.position += take;
        if (voice.position >= data.size())
            m_voices.clear();
        return;
    }

    // The sums stay wide until the end so that clamping happens once. 30000 + 10000 - 20000 gives
    // 20000, where clamping after each addition would give 12767.
    m_sum.assign(count, 0);
    for (Voice &voice : m_voices) {
        const std::vector<int16_t> &data = *voice.samples;
        const size_t take = std::min(count, data.size() - voice.position);
        const int16_t *from = data.data() + voice.position;
        for (size_t i = 0; i < take; ++i)
            m_sum[i] += from[i];
        voice.position += take;
    }
    std::erase_if(m_voices, [](const Voice &v) { return v.position >= v.samples->size(); });
    for (size_t i = 0; i < count; ++i)
        out[i] = int16_t(std::clamp<int32_t>(m_sum[i], std::numeric_limits<int16_t>::min(),
                                             std::numeric_limits<int16_t>::max()));
}

} // namespace platform::media
