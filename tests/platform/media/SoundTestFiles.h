#pragma once
// A private device root with sound files written by code, on SDL's dummy audio
// driver. Playback is held by default, so a sound stays "playing" however slowly
// the test runs; every sound is stopped again when the fixture goes.
#include "platform/media/Snd.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace soundtest {

// A PCM WAV file: `frames` frames of a square wave, 16-bit, at the given shape.
inline void WriteWav(const std::string &hostPath, int rate, int channels, int frames, int16_t amplitude = 8000)
{
    std::vector<int16_t> samples;
    samples.reserve(size_t(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back((i / 20) % 2 ? amplitude : int16_t(-amplitude));
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    auto u32 = [](std::ofstream &out, uint32_t v) {
        const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
        out.write(b, 4);
    };
    auto u16 = [](std::ofstream &out, uint16_t v) {
        const char b[2] = {char(v), char(v >> 8)};
        out.write(b, 2);
    };
    std::ofstream out(hostPath, std::ios::binary);
    out.write("RIFF", 4);
    u32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(out, 16);
    u16(out, 1); // PCM
    u16(out, uint16_t(channels));
    u32(out, uint32_t(rate));
    u32(out, uint32_t(rate * channels * 2));
    u16(out, uint16_t(channels * 2));
    u16(out, 16);
    out.write("data", 4);
    u32(out, dataBytes);
    for (int16_t s : samples)
        u16(out, uint16_t(s));
}

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::filesystem::create_directories(m_root + "/Sounds");
        platform::media::SetPlaybackHeld(true);
    }

    void TearDown() override
    {
        platform::media::SndStop(platform::media::SND_SCOPE_PROCESS, nullptr);
        platform::media::SetPlaybackHeld(false);
    }

    // Writes "\Sounds\<name>" (a tenth of a second by default) and returns its device path.
    std::u16string Wav(const std::string &name, int rate = 22050, int channels = 1, int frames = 2205)
    {
        WriteWav(m_root + "/Sounds/" + name, rate, channels, frames);
        return u"\\Sounds\\" + std::u16string(name.begin(), name.end());
    }

    std::string HostFile(const std::string &relative) const { return m_root + "/" + relative; }

    testsupport::TempDeviceRoot m_device;
    const std::string m_root = m_device.Path();
};

} // namespace soundtest
