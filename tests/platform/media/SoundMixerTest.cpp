/*
 * Checks the mixer's arithmetic and voice handling on short literal samples, with no audio device.
 * Each Mix call takes the next samples of the playing voices, so the expected values depend on the
 * calls before it.
 */
#include "platform/media/SoundMixer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using platform::media::SoundMixer;

SoundMixer::Samples Samples(std::vector<int16_t> values)
{
    return std::make_shared<const std::vector<int16_t>>(std::move(values));
}

std::vector<int16_t> Mix(SoundMixer &mixer, size_t count)
{
    // Filled with 77 so that any place the mixer leaves unwritten, silence included, shows up.
    std::vector<int16_t> out(count, 77);
    mixer.Mix(out.data(), count);
    return out;
}

TEST(SoundMixer, AVoiceRunsToItsEndThenTheOutputIsSilent)
{
    SoundMixer mixer;
    mixer.Play(1, Samples({1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Mix(mixer, 4), (std::vector<int16_t>{1, 2, 3, 4}));
    EXPECT_TRUE(mixer.IsPlaying(1));
    EXPECT_EQ(Mix(mixer, 4), (std::vector<int16_t>{5, 6, 0, 0}));
    EXPECT_FALSE(mixer.IsPlaying(1));
    EXPECT_EQ(Mix(mixer, 2), (std::vector<int16_t>{0, 0}));
}

TEST(SoundMixer, VoicesAddAndSaturate)
{
    SoundMixer mixer;
    mixer.Play(1, Samples({30000, -30000, 100, 5}));
    mixer.Play(2, Samples({30000, -30000, -300}));
    EXPECT_EQ(mixer.Playing(), (std::vector<uint64_t>{1, 2}));
    // 30000 + 30000 is clamped to 32767 instead of wrapping, 100 - 300 gives -200, and the last 5
    // stands alone because voice 2 has ended.
    EXPECT_EQ(Mix(mixer, 4), (std::vector<int16_t>{32767, -32768, -200, 5}));
    EXPECT_TRUE(mixer.Playing().empty());
}

TEST(SoundMixer, PlayingAgainStartsOverAndStopEndsOneVoice)
{
    SoundMixer mixer;
    mixer.Play(1, Samples({1, 2, 3, 4}));
    mixer.Play(2, Samples({10, 10, 10, 10, 10, 10}));
    Mix(mixer, 2);
    mixer.Play(1, Samples({1, 2, 3, 4}));
    EXPECT_EQ(mixer.Playing().size(), 2u);
    // Voice 1 starts over at 1, 2 while voice 2 carries on with 10s; without the restart this
    // would be 13, 14.
    EXPECT_EQ(Mix(mixer, 2), (std::vector<int16_t>{11, 12}));
    EXPECT_TRUE(mixer.Stop(2));
    EXPECT_FALSE(mixer.Stop(2));
    EXPECT_EQ(Mix(mixer, 3), (std::vector<int16_t>{3, 4, 0}));
    mixer.Play(3, Samples({1}));
    mixer.StopAll();
    EXPECT_EQ(Mix(mixer, 1), (std::vector<int16_t>{0}));
}

} // namespace
