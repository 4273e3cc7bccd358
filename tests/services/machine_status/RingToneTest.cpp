/*
 * Drives the ringtone manager against a device root with real sound files: listing tones, reading
 * and setting the current one, and previewing. Results are checked from outside the manager as
 * well, through the platform's sound list, its open and playing sounds, the status value for the
 * ringtone path and the exact log lines. Taking the collected log texts empties the collector, so
 * each comparison covers just the calls since the last one. Setting and playing report a bad file
 * differently: setting returns false or throws, playing simply leaves no preview running.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "foundation/IScopedLog.h"
#include "foundation/LogManager.h"
#include "platform/media/Snd.h"
#include "platform/sound/CodecLibrary.h"
#include "platform/sound/SoundSettings.h"
#include "services/machine_status/MachineStatus.h"
#include "services/machine_status/RingToneManager.h"
#include "platform/text/Utf.h"
#include "tests/support/DeviceTestEnvironment.h"
#include "tests/support/FifoRelease.h"
#include "tests/support/LogCollector.h"

using namespace Trelin::Services::Ringtones;
namespace snd = platform::sound;
namespace media = platform::media;

namespace {

class RingToneTest : public ::testing::Test {
protected:
    RingToneTest()
    {
        logs.AddListener(&lines, 0, u"trelinmain");
        log = logs.CreateLog(u"trelinmain");
        // A setting outside the fixture's own objects, so the destructor undoes it to keep it from
        // reaching the next test.
        media::SetPlaybackHeld(true);
    }
    ~RingToneTest() override { media::SetPlaybackHeld(false); }

    ContentDeviceRoot root;
    TestUiDispatcher ui;
    Trelin::Log::LogManager logs;
    testsupport::LogCollector lines;
    boost::intrusive_ptr<Trelin::Log::IScopedLog> log;
};

TEST_F(RingToneTest, TheListHoldsFileRingtonesOnly)
{
    // The platform lists "None" and "Vibrate" before the files.
    std::vector<snd::SoundFileInfo> platformList;
    ASSERT_EQ(snd::SndGetSoundFileList(snd::SND_EVENT_RINGTONELINE1, snd::SND_LOCATION_ALL, platformList), snd::S_OK);
    // Two entries that are not files and two that are; the manager's list below must hold just the
    // latter two.
    ASSERT_EQ(platformList.size(), 4u);

    RingToneManager manager(log);
    auto ringtones = manager.GetAllRingtones();
    ASSERT_EQ(ringtones->GetCount(), 2);
    EXPECT_EQ(ringtones->GetItem(0)->DisplayName, u"Chime");
    EXPECT_EQ(ringtones->GetItem(0)->FilePath, u"\\Windows\\Rings\\Chime.wav");
    EXPECT_EQ(ringtones->GetItem(1)->DisplayName, u"Pulse");
    // An index one past the end throws instead of returning an empty item.
    EXPECT_THROW(ringtones->GetItem(2), std::out_of_range);

    // Only non-file entries: an empty collection.
    std::filesystem::remove_all(root.Path() + "/Windows/Rings");
    // The same manager is asked again, so the list has to be read anew at each call and not kept
    // from the first.
    EXPECT_EQ(manager.GetAllRingtones()->GetCount(), 0);
}

TEST_F(RingToneTest, CurrentRingtoneReadsAndWritesTheRingTone)
{
    RingToneManager manager(log);
    RingTone current = manager.GetCurrentRingtone();
    EXPECT_EQ(current.DisplayName, u"Chime");
    EXPECT_EQ(current.FilePath, u"\\Windows\\Rings\\Chime.wav");

    Trelin::Services::MachineStatus status;
    // The display name passed in has no effect: the tone is set by its path, and the name read
    // back, "Pulse", belongs to that file.
    EXPECT_TRUE(manager.SetCurrentRingtone(RingTone{u"ignored", u"\\Windows\\Rings\\Pulse.wav"}));
    EXPECT_EQ(manager.GetCurrentRingtone().DisplayName, u"Pulse");
    EXPECT_EQ(status.CurrentRingtonePath.GetValue(), u"\\Windows\\Rings\\Pulse.wav");
    // An exact list: one line for each call on the manager, in order, and none for the read
    // through the status value.
    EXPECT_EQ(lines.TakeTexts(), (std::vector<std::u16string>{u"Ringtones: GetCurrentRingtone\n",
                                                          u"Ringtones: SetCurrentRingtone\n",
                                                          u"Ringtones: GetCurrentRingtone\n"}));
}

TEST_F(RingToneTest, APathTooLongForThePlatformIsRefusedAndTheRingtoneKept)
{
    RingToneManager manager(log);
    // The longest path that fits names a real tone: only a file that can ring is kept.
    const std::u16string folder = u"\\Windows\\Rings\\";
    // The folder takes 15 characters and ".wav" 4, so the name gets 259 - 15 - 4 = 240 letters and
    // the whole path comes to 259.
    const std::string name = std::string(259 - folder.size() - 4, 'a') + ".wav";
    std::filesystem::copy_file(root.Path() + "/Windows/Rings/Chime.wav", root.Path() + "/Windows/Rings/" + name);
    const std::u16string longest = folder + platform::text::FromUtf8(name);
    ASSERT_EQ(longest.size(), 259u);
    EXPECT_TRUE(manager.SetCurrentRingtone(RingTone{u"", Bstrlib::BString(longest)}));
    // The full length has to come back; a path cut short on the way would name no file.
    EXPECT_EQ(manager.GetCurrentRingtone().FilePath.length(), 259);

    // Set back to a known tone first, so that the last line shows the refusals below left it in
    // place.
    ASSERT_TRUE(manager.SetCurrentRingtone(RingTone{u"", u"\\Windows\\Rings\\Chime.wav"}));
    // 260 characters is the shortest length refused. A path that is too long gives false, unlike a
    // file that cannot ring, which throws.
    EXPECT_FALSE(manager.SetCurrentRingtone(RingTone{u"", Bstrlib::BString(std::u16string(260, u'b'))}));
    EXPECT_FALSE(manager.SetCurrentRingtone(RingTone{u"", Bstrlib::BString(std::u16string(5000, u'c'))}));
    EXPECT_EQ(manager.GetCurrentRingtone().FilePath, u"\\Windows\\Rings\\Chime.wav");
}

// What can be put in the ring tones' folder under a tone's name and can never ring:
// the page is told why (by the file's name), nothing waits on a FIFO or reads a
// file past the bound, and the ring tone stays the one before.
TEST_F(RingToneTest, AToneThatCanNeverRingIsRefusedWithTheReasonAndTheRingtoneKept)
{
    const std::string rings = root.Path() + "/Windows/Rings/";
    // Lies beside the device root, not in it, and is a copy of a good tone. Only its place can be
    // the reason for refusing the link to it.
    const std::string outside = root.Path() + "-outside.wav";
    std::filesystem::copy_file(rings + "Pulse.wav", outside);
    // Opening a FIFO for reading normally blocks until someone opens it for writing, so code that
    // just opened the file would hang here.
    ASSERT_EQ(::mkfifo((rings + "Chimf.wav").c_str(), 0600), 0);
    // A sparse WAV of 1.5 GB: read whole it would hold the caller and ask for gigabytes.
    std::filesystem::copy_file(rings + "Pulse.wav", rings + "Huge.wav");
    // 1536 << 20 is 1,610,612,736 bytes. Growing the file this way sets its size without writing
    // all that data.
    std::filesystem::resize_file(rings + "Huge.wav", std::uintmax_t(1536) << 20);
    // The reason starts with the file's name without its extension, so Chimf.wav is reported as
    // Chimf; for the folder it is the folder's own name.
    struct Case {
        const char16_t *path;
        const char *why;
    } cases[] = {
        {u"\\Windows\\Rings\\Chimf.wav", "Chimf cannot be the ring tone: not a regular file"},
        {u"\\Windows\\Rings\\Huge.wav", "Huge cannot be the ring tone: larger than its limit"},
        {u"\\Windows\\Rings\\Outside.wav", "Outside cannot be the ring tone: a link out of the device root"},
        {u"\\Windows\\Rings\\Gone.wav", "Gone cannot be the ring tone: no such file"},
        {u"\\Windows\\Rings", "Rings cannot be the ring tone: not a regular file"},
    };
    std::filesystem::create_symlink(outside, rings + "Outside.wav");
    RingToneManager manager(log);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        std::string said;
        // Hands back the message of the exception, or an empty text if nothing was thrown, which
        // then fails the comparison below.
        const auto set = [&] {
            try {
                manager.SetCurrentRingtone(RingTone{u"", c.path});
            } catch (const std::runtime_error &error) {
                return std::string(error.what());
            }
            return std::string();
        };
        EXPECT_TRUE(testsupport::ReturnsWithoutWaitingOn(rings + "Chimf.wav", set, said, 10)) << "it waited";
        EXPECT_EQ(said, std::string("RingToneManager::SetCurrentRingtone: ") + c.why);
        EXPECT_EQ(manager.GetCurrentRingtone().FilePath, u"\\Windows\\Rings\\Chime.wav");
        // The platform's own door refuses it too.
        snd::SoundFileInfo info;
        std::copy_n(c.path, std::char_traits<char16_t>::length(c.path), info.path);
        info.type = snd::SND_SOUNDTYPE_FILE;
        // Where the manager throws with a reason, the platform call answers with an error code;
        // the ring tone must survive both.
        EXPECT_EQ(snd::SndSetSound(snd::SND_EVENT_RINGTONELINE1, &info, false), snd::E_INVALIDARG);
        EXPECT_EQ(manager.GetCurrentRingtone().FilePath, u"\\Windows\\Rings\\Chime.wav");

        // Nor does it play, or hold the caller.
        bool previewing = true;
        const auto play = [&] {
            // Nothing is caught here: playing such a file must not throw, only leave no preview
            // running.
            manager.PlayRingtone(RingTone{u"", c.path});
            return manager.IsPreviewing();
        };
        EXPECT_TRUE(testsupport::ReturnsWithoutWaitingOn(rings + "Chimf.wav", play, previewing, 10)) << "it waited";
        EXPECT_FALSE(previewing);
        EXPECT_TRUE(media::PlayingSounds().empty());
    }
    // It is outside the device root, so the test removes it itself.
    std::filesystem::remove(outside);
}

TEST_F(RingToneTest, PlayingASecondRingtoneStopsTheFirst)
{
    RingToneManager manager(log);
    manager.PlayRingtone(RingTone{u"Chime", u"\\Windows\\Rings\\Chime.wav"});
    EXPECT_TRUE(manager.IsPreviewing());
    EXPECT_EQ(media::PlayingSounds(), (std::vector<std::u16string>{u"\\Windows\\Rings\\Chime.wav"}));
    // Throws away the lines of the first tone, so the list below holds the second call alone.
    lines.TakeTexts();

    manager.PlayRingtone(RingTone{u"Pulse", u"\\Windows\\Rings\\Pulse.wav"});
    EXPECT_EQ(media::PlayingSounds(), (std::vector<std::u16string>{u"\\Windows\\Rings\\Pulse.wav"}));
    // One open sound, not two: the first was closed and not just silenced.
    EXPECT_EQ(media::OpenSoundCount(), 1u);
    // The order is part of the check: the old tone is closed and stopped before the new one is
    // opened. The texts are compared character by character, so "PlayRington" has to match what
    // the manager logs.
    EXPECT_EQ(lines.TakeTexts(), (std::vector<std::u16string>{
                                u"Ringtones: Playing \\Windows\\Rings\\Pulse.wav\n", u"Ringtones: SndClose\n",
                                u"Ringtones: SndStop\n", u"Ringtones: Done StopPlayingRingtone\n",
                                u"Ringtones: SndOpen\n", u"Ringtones: SndPlayAsync\n",
                                u"Ringtones: Done PlayRington\n"}));

    // A file that does not open leaves nothing playing.
    manager.PlayRingtone(RingTone{u"Gone", u"\\Windows\\Rings\\Gone.wav"});
    // The tone that was playing is stopped before the new file is tried, so a failed open ends in
    // silence and not in the old tone going on.
    EXPECT_FALSE(manager.IsPreviewing());
    EXPECT_TRUE(media::PlayingSounds().empty());
}

TEST_F(RingToneTest, StoppingWhenNothingPlaysOnlySaysDone)
{
    RingToneManager manager(log);
    manager.StopPlayingRingtone();
    // The close and stop lines are missing because there is no open sound to act on.
    EXPECT_EQ(lines.TakeTexts(), (std::vector<std::u16string>{u"Ringtones: Done StopPlayingRingtone\n"}));
}

TEST_F(RingToneTest, DestroyingAPreviewingManagerStopsAndReleasesTheDecoder)
{
    // Compared with the count from before, so the check holds even if something else in the
    // process has the decoder loaded.
    const int before = snd::LoadedCodecCount(u"WMA9ProDecoder.dll");
    {
        // The constructor loads the decoder; the end of this block, with the preview still
        // running, has to stop the sound, close it and let the decoder go.
        RingToneManager manager(log);
        EXPECT_EQ(snd::LoadedCodecCount(u"WMA9ProDecoder.dll"), before + 1);
        manager.PlayRingtone(RingTone{u"Chime", u"\\Windows\\Rings\\Chime.wav"});
        ASSERT_EQ(media::OpenSoundCount(), 1u);
    }
    EXPECT_EQ(media::OpenSoundCount(), 0u);
    EXPECT_TRUE(media::PlayingSounds().empty());
    EXPECT_EQ(snd::LoadedCodecCount(u"WMA9ProDecoder.dll"), before);
}

} // namespace
