#pragma once
// The engine's playback: one song at a time decoded with libsndfile and queued to
// SDL's audio device; the position follows the audio played (the device's clock,
// so the dummy driver of a machine without sound advances it too).
#include <cstdint>
#include <string>


namespace sonorel {

class EnginePlayer {
public:
    EnginePlayer();
    ~EnginePlayer();
    EnginePlayer(const EnginePlayer &) = delete;
    EnginePlayer &operator=(const EnginePlayer &) = delete;

    // Loads a song (device path); false when it cannot be decoded. Stops what played.
    bool Load(const std::u16string &cePath);
    void Play();
    void Pause();
    void Stop();
    void Seek(std::uint32_t seconds);
    void SetVolume(std::uint32_t percent);

    bool Playing() const { return m_playing; }
    // True once the song has played to its end.
    bool Finished();
    std::uint32_t PositionSeconds();
    std::uint32_t DurationSeconds() const { return m_frames && m_rate ? static_cast<std::uint32_t>(m_frames / m_rate) : 0; }

private:
    void QueueFrom(std::uint64_t frame);
    std::uint32_t m_device = 0;
    std::uint64_t m_frames = 0;
    int m_rate = 0;
    int m_channels = 0;
    std::uint64_t m_startFrame = 0;   // where the queued audio begins
    std::uint64_t m_queuedBytes = 0;  // bytes queued from m_startFrame
    std::uint64_t m_pausedAt = 0;
    bool m_playing = false;
    float m_volume = 1.0f;
    struct Pcm;
    Pcm *m_pcm;
};

} // namespace sonorel
