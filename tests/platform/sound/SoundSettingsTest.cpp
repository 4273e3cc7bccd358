/*
 * Exercises the sound settings calls on a device root that the fixture sets up anew for each test.
 * Settings go in as records through SndSetSound, and the outcome is read back both through
 * SndGetSound and straight from the registry. The two can differ: while all sounds are off, the
 * registry holds the silent marker and the getter still reports the chosen ring tone. The last
 * test covers wave volume and codec loading, which share nothing with the ring tone.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/registry/DeviceRegistry.h"
#include "platform/sound/CodecLibrary.h"
#include "platform/sound/SoundSettings.h"
#include "platform/sound/WaveOutVolume.h"
#include "tests/support/DeviceTestEnvironment.h"

namespace snd = platform::sound;
namespace registry = platform::registry;

namespace {

// Reads the stored value directly, so a test sees what a set call really wrote and not what
// SndGetSound makes of it.
std::u16string Sound()
{
    return registry::ReadString(registry::Key::CurrentUser, u"ControlPanel\\Sounds\\RingTone0", u"Sound");
}

snd::SoundFileInfo Record(std::uint32_t type, const char16_t *path = u"")
{
    snd::SoundFileInfo info;
    // The length leaves out the terminator, so the end of the string rests on what a new record
    // already holds in path.
    std::copy(path, path + std::char_traits<char16_t>::length(path), info.path);
    info.type = type;
    return info;
}

class SoundSettingsTest : public ::testing::Test {
protected:
    ContentDeviceRoot root;
};

TEST_F(SoundSettingsTest, AllSoundsOffOrOnVibrateRewriteTheRingTone)
{
    snd::SoundFileInfo info = Record(snd::SND_SOUNDTYPE_VIBRATE);
    ASSERT_EQ(snd::SndSetSound(snd::SND_EVENT_ALL, &info, false), snd::S_OK);
    EXPECT_EQ(Sound(), u"*vibrate*");
    info = Record(snd::SND_SOUNDTYPE_NONE);
    ASSERT_EQ(snd::SndSetSound(snd::SND_EVENT_ALL, &info, false), snd::S_OK);
    EXPECT_EQ(Sound(), u"*none*");

    // The ring tone chosen meanwhile waits for the sounds to come back.
    info = Record(snd::SND_SOUNDTYPE_FILE, u"\\Windows\\Rings\\Pulse.wav");
    ASSERT_EQ(snd::SndSetSound(snd::SND_EVENT_RINGTONELINE1, &info, false), snd::S_OK);
    EXPECT_EQ(Sound(), u"*none*");
    snd::SoundFileInfo read;
    ASSERT_EQ(snd::SndGetSound(snd::SND_EVENT_RINGTONELINE1, &read), snd::S_OK);
    EXPECT_EQ(std::u16string(read.path), u"\\Windows\\Rings\\Pulse.wav");
    EXPECT_EQ(std::u16string(read.displayName), u"Pulse");
    EXPECT_EQ(read.type, snd::SND_SOUNDTYPE_FILE);

    // Turning sounds on carries no path, so the tone that returns is the one set while they were
    // off.
    info = Record(snd::SND_SOUNDTYPE_ON);
    ASSERT_EQ(snd::SndSetSound(snd::SND_EVENT_ALL, &info, false), snd::S_OK);
    EXPECT_EQ(Sound(), u"\\Windows\\Rings\\Pulse.wav");
    ASSERT_EQ(snd::SndGetSound(snd::SND_EVENT_ALL, &read), snd::S_OK);
    EXPECT_EQ(read.type, snd::SND_SOUNDTYPE_ON);
}

TEST_F(SoundSettingsTest, BadRecordsAreRefused)
{
    snd::SoundFileInfo info = Record(snd::SND_SOUNDTYPE_FILE);
    // Filling the whole array leaves no terminator, so the path has no end within the record.
    std::fill(std::begin(info.path), std::end(info.path), u'x');
    EXPECT_EQ(snd::SndSetSound(snd::SND_EVENT_RINGTONELINE1, &info, false), snd::E_INVALIDARG);
    // A path belongs to the file type; vibrate together with one is refused.
    info = Record(snd::SND_SOUNDTYPE_VIBRATE, u"\\x.wav");
    EXPECT_EQ(snd::SndSetSound(snd::SND_EVENT_RINGTONELINE1, &info, false), snd::E_INVALIDARG);
    info = Record(7);
    EXPECT_EQ(snd::SndSetSound(snd::SND_EVENT_ALL, &info, false), snd::E_INVALIDARG);
    EXPECT_EQ(snd::SndSetSound(snd::SND_EVENT_ALL, nullptr, false), snd::E_INVALIDARG);
    // None of the refused calls touched the value the device started with.
    EXPECT_EQ(Sound(), u"\\Windows\\Rings\\Chime.wav");
}

TEST_F(SoundSettingsTest, TheRingToneListStartsWithTheSilentChoices)
{
    std::vector<snd::SoundFileInfo> list;
    ASSERT_EQ(snd::SndGetSoundFileList(snd::SND_EVENT_RINGTONELINE1, snd::SND_LOCATION_ALL, list), snd::S_OK);
    // Two silent choices plus the two tones, Chime and Pulse.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].type, snd::SND_SOUNDTYPE_NONE);
    EXPECT_EQ(list[1].type, snd::SND_SOUNDTYPE_VIBRATE);
    EXPECT_EQ(std::u16string(list[2].path), u"\\Windows\\Rings\\Chime.wav");
    EXPECT_EQ(std::u16string(list[3].displayName), u"Pulse");
    EXPECT_EQ(snd::SndGetSoundFileList(snd::SND_EVENT_ALL, snd::SND_LOCATION_ALL, list), snd::E_INVALIDARG);
}

TEST_F(SoundSettingsTest, WaveVolumeAndCodecs)
{
    std::uint32_t volume = 0;
    ASSERT_EQ(snd::waveOutSetVolume(0, 0x80008000u), 0u);
    ASSERT_EQ(snd::waveOutGetVolume(0, &volume), 0u);
    EXPECT_EQ(volume, 0x80008000u);
    EXPECT_NE(snd::waveOutSetVolume(1, 0), 0u);
    EXPECT_NE(snd::waveOutGetVolume(0, nullptr), 0u);

    // Counted relative to the start, so codecs loaded earlier do not matter.
    const int before = snd::LoadedCodecCount(u"Codec.dll");
    snd::HMODULE codec = snd::LoadCodecLibrary(u"Codec.dll");
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(snd::LoadedCodecCount(u"Codec.dll"), before + 1);
    EXPECT_TRUE(snd::FreeCodecLibrary(codec));
    // One load allows one free; the spent handle is refused.
    EXPECT_FALSE(snd::FreeCodecLibrary(codec));
    EXPECT_EQ(snd::LoadCodecLibrary(u""), nullptr);
}

} // namespace
