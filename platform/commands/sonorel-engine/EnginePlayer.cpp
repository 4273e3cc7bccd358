/*
 * Plays one song at a time from memory. Load decodes the whole file into float samples and opens a
 * device of the same rate and channel count; Play and Seek then hand SDL a volume-scaled copy of
 * everything from a given frame on. No clock is kept: the position is the frame where the queue
 * began plus the bytes SDL has since taken from it, so m_startFrame and m_queuedBytes must change
 * together with the queue.
 */
#include "EnginePlayer.h"

#include <SDL.h>
#include <sndfile.h>

#include <algorithm>
#include <vector>

#include "SongProbe.h"
#include "platform/fs/CePath.h"
#include "platform/fs/HostFile.h"

namespace sonorel {

struct EnginePlayer::Pcm {
    std::vector<float> samples;
};

namespace {
// Songs longer than this are not decoded into memory (the engine's limit).
constexpr sf_count_t kMaxFrames = 48000LL * 60 * 30;
} // namespace

EnginePlayer::EnginePlayer() : m_pcm(new Pcm())
{
    // The engine ends on a termination signal like any program: SDL must not
    // turn it into an event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_InitSubSystem(SDL_INIT_AUDIO);
}

EnginePlayer::~EnginePlayer()
{
    if (m_device)
        SDL_CloseAudioDevice(m_device);
    delete m_pcm;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool EnginePlayer::Load(const std::u16string &cePath)
{
    Stop();
    SF_INFO info{};
    // Through the one door to device files (a regular file inside the root, never
    // waited on); the decoder takes the descriptor and closes it.
    const int fd = platform::fs::OpenForReading(platform::fs::HostPath(cePath), sonorel::kMaxSongBytes);
    SNDFILE *file = fd < 0 ? nullptr : sf_open_fd(fd, SFM_READ, &info, SF_TRUE);
    if (!file)
        return false;
    // Checked before the buffer is sized from these numbers. At the limit, 86400000 frames in
    // stereo take 691200000 bytes, which also fits the 32-bit length SDL_QueueAudio takes.
    if (info.frames <= 0 || info.frames > kMaxFrames || info.channels < 1 || info.channels > 2 || info.samplerate < 8000 ||
        info.samplerate > 192000) {
        sf_close(file);
        return false;
    }
    m_pcm->samples.assign(static_cast<std::size_t>(info.frames * info.channels), 0.0f);
    const sf_count_t read = sf_readf_float(file, m_pcm->samples.data(), info.frames);
    sf_close(file);
    m_frames = static_cast<std::uint64_t>(std::max<sf_count_t>(read, 0));
    // An open device is reused when the new song has the same format, and closed here only when
    // rate or channels differ.
    if (m_device && (m_rate != info.samplerate || m_channels != info.channels)) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    m_rate = info.samplerate;
    m_channels = info.channels;
    if (!m_device) {
        SDL_AudioSpec want{}, have{};
        want.freq = m_rate;
        want.format = AUDIO_F32SYS;
        want.channels = static_cast<Uint8>(m_channels);
        want.samples = 2048;
        // With no changes allowed, SDL converts to the hardware's format itself, so the queue
        // keeps to the float frames the position is computed from.
        m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
    m_pausedAt = 0;
    return m_device != 0;
}

void EnginePlayer::QueueFrom(std::uint64_t frame)
{
    SDL_ClearQueuedAudio(m_device);
    m_startFrame = std::min(frame, m_frames);
    // Samples are interleaved, so a frame is multiplied by the channels: frame 44100 in stereo
    // starts at sample 88200. The copy leaves the decoded samples at full volume for the next
    // scaling.
    std::vector<float> scaled(m_pcm->samples.begin() + static_cast<std::ptrdiff_t>(m_startFrame * m_channels),
                              m_pcm->samples.end());
    for (float &s : scaled)
        s *= m_volume;
    m_queuedBytes = scaled.size() * sizeof(float);
    SDL_QueueAudio(m_device, scaled.data(), static_cast<Uint32>(m_queuedBytes));
}

void EnginePlayer::Play()
{
    if (!m_device || m_playing)
        return;
    QueueFrom(m_pausedAt);
    SDL_PauseAudioDevice(m_device, 0);
    m_playing = true;
}

std::uint32_t EnginePlayer::PositionSeconds()
{
    if (!m_device || !m_rate)
        return 0;
    if (!m_playing)
        return static_cast<std::uint32_t>(m_pausedAt / static_cast<std::uint64_t>(m_rate));
    // In stereo at 44100 Hz, with 3528000 bytes queued from frame 441000 and 1764000 left, 1764000
    // / 8 = 220500 frames are played, which gives second 15.
    const std::uint64_t left = SDL_GetQueuedAudioSize(m_device);
    const std::uint64_t played = (m_queuedBytes - std::min(left, m_queuedBytes)) / (sizeof(float) * m_channels);
    return static_cast<std::uint32_t>((m_startFrame + played) / static_cast<std::uint64_t>(m_rate));
}

bool EnginePlayer::Finished()
{
    // Pause and Stop empty the queue too; m_playing tells the song's end from those.
    return m_playing && SDL_GetQueuedAudioSize(m_device) == 0;
}

void EnginePlayer::Pause()
{
    if (!m_playing)
        return;
    const std::uint64_t left = SDL_GetQueuedAudioSize(m_device);
    // Worked out before the queue is cleared: afterwards nothing would be left and the song would
    // seem played to its end.
    m_pausedAt = m_startFrame + (m_queuedBytes - std::min(left, m_queuedBytes)) / (sizeof(float) * m_channels);
    SDL_PauseAudioDevice(m_device, 1);
    SDL_ClearQueuedAudio(m_device);
    m_playing = false;
}

void EnginePlayer::Stop()
{
    if (m_device) {
        SDL_PauseAudioDevice(m_device, 1);
        SDL_ClearQueuedAudio(m_device);
    }
    m_playing = false;
    m_pausedAt = 0;
}

void EnginePlayer::Seek(std::uint32_t seconds)
{
    const std::uint64_t frame = std::min<std::uint64_t>(static_cast<std::uint64_t>(seconds) * m_rate, m_frames);
    if (m_playing)
        QueueFrom(frame);
    else
        m_pausedAt = frame;
}

void EnginePlayer::SetVolume(std::uint32_t percent)
{
    // Used by the next QueueFrom; audio already queued keeps the volume it was scaled with.
    m_volume = static_cast<float>(std::min<std::uint32_t>(percent, 100)) / 100.0f;
}

} // namespace sonorel
