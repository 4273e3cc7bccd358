#include "platform/media/Snd.h"

#include "platform/io/UniqueFd.h"
#include "platform/media/SoundMixer.h"
#include "platform/media/WaveDecoder.h"
#include "platform/sound/SoundFile.h"
#include "platform/window/SdlLibrary.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace platform::media {

namespace {

struct OpenSound {
    std::u16string path;
    SoundMixer::Samples samples;
    bool loaded = false;
    bool wanted = false;  // played before it was loaded: starts once it is
    uint64_t started = 0; // when it was last started, for the order of PlayingSounds
};

// Process-wide state. The table is shared with the loading thread under m_mutex;
// the mixer is shared with the audio thread and touched only under the device lock
// as well. A file is checked where it is opened (that never waits) and read and
// decoded on the loading thread, so a large sound never holds its caller.
class SoundSystem {
public:
    static SoundSystem &Instance()
    {
        static SoundSystem *system = new SoundSystem; // the audio thread may outlive static destruction
        return *system;
    }

    HRESULT Open(const char16_t *path, HSOUND *out)
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        if (!path || !*path)
            return E_INVALIDARG;
        // The file first: a refused one never starts the audio system on the caller's thread.
        io::UniqueFd file(sound::OpenSoundFile(path));
        char head[12];
        if (!file || ::pread(file.Get(), head, sizeof head, 0) != ssize_t(sizeof head) ||
            !LooksLikeWave(std::string_view(head, sizeof head)))
            return E_FILE_NOT_FOUND;
        if (!InitAudio())
            return E_FAIL;
        std::lock_guard lock(m_mutex);
        const uint64_t id = ++m_lastId;
        m_sounds.emplace(id, OpenSound{path, nullptr});
        m_waiting.push_back({id, std::move(file)});
        if (!m_loader.joinable())
            m_loader = std::thread([this] { LoadForever(); });
        m_wake.notify_one();
        *out = reinterpret_cast<HSOUND>(uintptr_t(id));
        return S_OK;
    }

    HRESULT Play(HSOUND sound, uint32_t flags)
    {
        if (flags != 0)
            return E_INVALIDARG;
        std::lock_guard lock(m_mutex);
        const auto it = m_sounds.find(Id(sound));
        if (it == m_sounds.end())
            return E_HANDLE;
        if (!OpenDevice())
            return E_FAIL;
        if (!PlayingLocked(it->first))
            it->second.started = ++m_starts;
        if (!it->second.loaded)
            it->second.wanted = true;
        else if (it->second.samples)
            Start(it->first, it->second.samples);
        return S_OK;
    }

    HRESULT Stop(SND_SCOPE scope, HSOUND sound)
    {
        if (scope != SND_SCOPE_PROCESS || sound)
            return E_INVALIDARG;
        std::lock_guard lock(m_mutex);
        for (auto &[id, open] : m_sounds)
            open.wanted = false;
        WithMixer([](SoundMixer &mixer) { mixer.StopAll(); });
        return S_OK;
    }

    HRESULT Close(HSOUND sound)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_sounds.find(Id(sound));
        if (it == m_sounds.end())
            return E_HANDLE;
        const uint64_t id = it->first;
        // The mixer shares the samples, so they outlive the erase until it lets go.
        WithMixer([id](SoundMixer &mixer) { mixer.Stop(id); });
        m_sounds.erase(it);
        return S_OK;
    }

    bool IsPlaying(HSOUND sound)
    {
        std::lock_guard lock(m_mutex);
        const uint64_t id = Id(sound);
        return id && PlayingLocked(id);
    }

    std::vector<std::u16string> Playing()
    {
        std::lock_guard lock(m_mutex);
        std::vector<const OpenSound *> playing;
        for (const auto &[id, open] : m_sounds)
            if (PlayingLocked(id))
                playing.push_back(&open);
        std::sort(playing.begin(), playing.end(),
                  [](const OpenSound *a, const OpenSound *b) { return a->started < b->started; });
        std::vector<std::u16string> paths;
        for (const OpenSound *open : playing)
            paths.push_back(open->path);
        return paths;
    }

    size_t Count()
    {
        std::lock_guard lock(m_mutex);
        return m_sounds.size();
    }

    void SetHeld(bool held)
    {
        std::lock_guard lock(m_mutex);
        WithMixer([&](SoundMixer &) { m_held = held; });
    }

private:
    struct Waiting {
        uint64_t id;
        io::UniqueFd file;
    };

    static uint64_t Id(HSOUND sound) { return uint64_t(reinterpret_cast<uintptr_t>(sound)); }

    // A sound still loading that was asked to play counts as playing: it starts
    // as soon as its samples are there.
    bool PlayingLocked(uint64_t id)
    {
        const auto it = m_sounds.find(id);
        if (it != m_sounds.end() && it->second.wanted && !it->second.loaded)
            return true;
        bool playing = false;
        WithMixer([&](SoundMixer &mixer) { playing = mixer.IsPlaying(id); });
        return playing;
    }

    void Start(uint64_t id, const SoundMixer::Samples &samples)
    {
        window::SdlLibrary::Get().LockAudioDevice(m_device);
        m_mixer.Play(id, samples);
        window::SdlLibrary::Get().UnlockAudioDevice(m_device);
    }

    // The loading thread: one file at a time, in the order they were opened.
    void LoadForever()
    {
        for (;;) {
            Waiting next;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_waiting.empty(); });
                next = std::move(m_waiting.front());
                m_waiting.pop_front();
                // A sound closed before its turn is not read at all.
                if (m_sounds.find(next.id) == m_sounds.end())
                    continue;
            }
            std::string bytes;
            SoundMixer::Samples samples;
            if (next.file.ReadAll(bytes, std::size_t(sound::kMaxSoundFileBytes)) == io::UniqueFd::ReadEnd::End)
                samples = DecodeWave(bytes);
            bytes = std::string();
            std::lock_guard lock(m_mutex);
            const auto it = m_sounds.find(next.id);
            if (it == m_sounds.end())
                continue;
            it->second.samples = samples;
            it->second.loaded = true;
            if (std::exchange(it->second.wanted, false) && samples && m_device != 0)
                Start(next.id, samples);
        }
    }

    bool InitAudio()
    {
        std::lock_guard lock(m_mutex);
        if (!m_audioStarted)
            m_audioStarted = window::SdlLibrary::Get().InitSubSystem(SDL_INIT_AUDIO) == 0;
        return m_audioStarted;
    }

    // The device opens on the first play, so that opening files needs no sound card.
    bool OpenDevice()
    {
        if (m_device != 0)
            return true;
        SDL_AudioSpec want{};
        want.freq = kMixRate;
        want.format = AUDIO_S16SYS;
        want.channels = kMixChannels;
        want.samples = 1024;
        want.callback = &SoundSystem::Callback;
        want.userdata = this;
        SDL_AudioSpec have;
        m_device = window::SdlLibrary::Get().OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (m_device == 0)
            return false;
        window::SdlLibrary::Get().PauseAudioDevice(m_device, 0);
        return true;
    }

    template <typename F>
    void WithMixer(F &&work)
    {
        if (m_device == 0) {
            work(m_mixer);
            return;
        }
        window::SdlLibrary::Get().LockAudioDevice(m_device);
        work(m_mixer);
        window::SdlLibrary::Get().UnlockAudioDevice(m_device);
    }

    static void Callback(void *userdata, Uint8 *stream, int length)
    {
        auto *self = static_cast<SoundSystem *>(userdata);
        auto *out = reinterpret_cast<int16_t *>(stream);
        const size_t count = size_t(length) / sizeof(int16_t);
        if (self->m_held)
            std::fill_n(out, count, int16_t(0));
        else
            self->m_mixer.Mix(out, count);
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Waiting> m_waiting;
    std::thread m_loader; // never joined: the system lives as long as the process
    std::map<uint64_t, OpenSound> m_sounds;
    uint64_t m_lastId = 0;
    uint64_t m_starts = 0;
    bool m_audioStarted = false;
    SDL_AudioDeviceID m_device = 0;
    SoundMixer m_mixer;
    bool m_held = false;
};

} // namespace

HRESULT SndOpen(const char16_t *path, HSOUND *sound) { return SoundSystem::Instance().Open(path, sound); }

HRESULT SndPlayAsync(HSOUND sound, uint32_t flags) { return SoundSystem::Instance().Play(sound, flags); }

HRESULT SndStop(SND_SCOPE scope, HSOUND sound) { return SoundSystem::Instance().Stop(scope, sound); }

HRESULT SndClose(HSOUND sound) { return SoundSystem::Instance().Close(sound); }

bool IsPlaying(HSOUND sound) { return SoundSystem::Instance().IsPlaying(sound); }

std::vector<std::u16string> PlayingSounds() { return SoundSystem::Instance().Playing(); }

size_t OpenSoundCount() { return SoundSystem::Instance().Count(); }

void SetPlaybackHeld(bool held) { SoundSystem::Instance().SetHeld(held); }

} // namespace platform::media
