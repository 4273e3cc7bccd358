#include "platform/media/Snd.h"

#include "platform/fs/OpenPath.h"
#include "platform/media/SoundMixer.h"
#include "platform/window/SdlLibrary.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace platform::media {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;

struct OpenSound {
    std::u16string path;
    SoundMixer::Samples samples;
};

// Process-wide state. The table is the UI side's; the mixer is shared with the
// audio thread and touched only under the device lock.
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
        if (!InitAudio())
            return E_FAIL;
        SoundMixer::Samples samples = Load(platform::fs::OpenPath(path));
        if (!samples)
            return E_FILE_NOT_FOUND;
        std::lock_guard lock(m_mutex);
        const uint64_t id = ++m_lastId;
        m_sounds.emplace(id, OpenSound{path, std::move(samples)});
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
        window::SdlLibrary::Get().LockAudioDevice(m_device);
        m_mixer.Play(it->first, it->second.samples);
        window::SdlLibrary::Get().UnlockAudioDevice(m_device);
        return S_OK;
    }

    HRESULT Stop(SND_SCOPE scope, HSOUND sound)
    {
        if (scope != SND_SCOPE_PROCESS || sound)
            return E_INVALIDARG;
        std::lock_guard lock(m_mutex);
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
        bool playing = false;
        const uint64_t id = Id(sound);
        WithMixer([&](SoundMixer &mixer) { playing = id && mixer.IsPlaying(id); });
        return playing;
    }

    std::vector<std::u16string> Playing()
    {
        std::lock_guard lock(m_mutex);
        std::vector<uint64_t> ids;
        WithMixer([&](SoundMixer &mixer) { ids = mixer.Playing(); });
        std::vector<std::u16string> paths;
        for (uint64_t id : ids) {
            const auto it = m_sounds.find(id);
            if (it != m_sounds.end())
                paths.push_back(it->second.path);
        }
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
    static uint64_t Id(HSOUND sound) { return uint64_t(reinterpret_cast<uintptr_t>(sound)); }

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
        want.freq = kRate;
        want.format = AUDIO_S16SYS;
        want.channels = kChannels;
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

    // The WAV converted to the device's format, or null.
    static SoundMixer::Samples Load(const std::string &hostPath)
    {
        SDL_AudioSpec spec;
        Uint8 *buffer = nullptr;
        Uint32 length = 0;
        const window::SdlLibrary &sdl = window::SdlLibrary::Get();
        if (!sdl.LoadWAV_RW(sdl.RWFromFile(hostPath.c_str(), "rb"), 1, &spec, &buffer, &length))
            return nullptr;
        SoundMixer::Samples result;
        SDL_AudioCVT cvt;
        if (sdl.BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS, kChannels, kRate) >= 0) {
            std::vector<Uint8> work;
            try {
                work.resize(size_t(length) * size_t(std::max(cvt.len_mult, 1)));
                if (length > 0)
                    std::memcpy(work.data(), buffer, length);
                cvt.buf = work.data();
                cvt.len = int(length);
                if (cvt.needed == 0 || sdl.ConvertAudio(&cvt) == 0) {
                    const size_t bytes = cvt.needed ? size_t(cvt.len_cvt) : size_t(length);
                    auto samples = std::make_shared<std::vector<int16_t>>(bytes / sizeof(int16_t) / kChannels * kChannels);
                    if (!samples->empty())  // an empty file has no data to copy
                        std::memcpy(samples->data(), work.data(), samples->size() * sizeof(int16_t));
                    result = std::move(samples);
                }
            } catch (const std::bad_alloc &) {
                result = nullptr;
            }
        }
        sdl.FreeWAV(buffer);
        return result;
    }

    std::mutex m_mutex;
    std::map<uint64_t, OpenSound> m_sounds;
    uint64_t m_lastId = 0;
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
