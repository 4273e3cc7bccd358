// The sound-file functions on SDL's dummy audio driver.
#include "platform/media/Snd.h"

#include "platform/sound/SoundFile.h"
#include "platform/text/Utf.h"
#include "tests/platform/media/SoundTestFiles.h"
#include "tests/support/FifoRelease.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using namespace platform::media;
using Paths = std::vector<std::u16string>;

// gtest builds the fixture anew for each test, but its TearDown only stops sounds and closes no
// handle. Tests that run in one process share OpenSoundCount, so each must close what it opens or
// the counts expected by later ones go wrong.
class Snd : public soundtest::SoundFixture {};

TEST_F(Snd, OpensWavFilesOfAnyShape)
{
    struct Shape {
        // The last shape is the smallest file with sound in it: one mono frame, 2 bytes of data.
        int rate, channels, frames;
    } shapes[] = {{8000, 1, 800}, {22050, 2, 100}, {44100, 2, 4410}, {48000, 1, 1}};
    for (const Shape &shape : shapes) {
        // Rate and channels packed into one number for the trace: 22050 Hz stereo shows as 220502.
        SCOPED_TRACE(shape.rate * 10 + shape.channels);
        HSOUND sound = nullptr;
        ASSERT_EQ(SndOpen(Wav("s.wav", shape.rate, shape.channels, shape.frames).c_str(), &sound), S_OK);
        EXPECT_NE(sound, nullptr);
        EXPECT_EQ(SndClose(sound), S_OK);
    }
    EXPECT_EQ(OpenSoundCount(), 0u);
}

TEST_F(Snd, WhatCannotBeOpenedGivesANullHandle)
{
    // This file exists, so its refusal comes from its content and not from the path lookup, though
    // the result is the same as for a missing file.
    std::ofstream(HostFile("Sounds/text.wav")) << "not a sound at all";
    const std::u16string empty;
    struct Case {
        const char16_t *path;
        HRESULT result;
    } cases[] = {
        {u"\\Sounds\\missing.wav", E_FILE_NOT_FOUND},
        {u"\\Sounds\\text.wav", E_FILE_NOT_FOUND},
        {u"\\Sounds", E_FILE_NOT_FOUND},
        {empty.c_str(), E_INVALIDARG},
        {nullptr, E_INVALIDARG},
    };
    for (const Case &c : cases) {
        // Starts as a non-null dummy, so the null check below proves that a failed open writes the
        // handle itself.
        HSOUND sound = reinterpret_cast<HSOUND>(1);
        EXPECT_EQ(SndOpen(c.path, &sound), c.result);
        EXPECT_EQ(sound, nullptr);
    }
    EXPECT_EQ(SndOpen(Wav("a.wav").c_str(), nullptr), E_INVALIDARG);
    EXPECT_EQ(OpenSoundCount(), 0u);
}

// What another program can put where a sound belongs: opening it neither waits
// (a FIFO), nor reads a file past the sound files' bound, nor leaves the device root.
TEST_F(Snd, AFileThatIsNoSoundFileIsRefusedWithoutWaitingOrReading)
{
    // A valid WAV, so that only its place outside the device root, reached through the link, can
    // be the reason for refusing it.
    const std::string outside = m_device.Beside("outside.wav");
    soundtest::WriteWav(outside, 22050, 1, 2205);
    ASSERT_EQ(::symlink(outside.c_str(), HostFile("Sounds/outside.wav").c_str()), 0);
    ASSERT_EQ(::mkfifo(HostFile("Sounds/Chimf.wav").c_str(), 0600), 0);
    // A sparse WAV of 1.5 GB, and one just past the bound.
    Wav("huge.wav");
    // Growing the file leaves its WAV header as written, still declaring 4410 data bytes, so the
    // refusal must come from the file's size.
    std::filesystem::resize_file(HostFile("Sounds/huge.wav"), std::uintmax_t(1536) << 20);
    Wav("over.wav");
    // One byte past the bound is refused, while at.wav below, exactly at the bound, opens: the
    // limit is inclusive.
    std::filesystem::resize_file(HostFile("Sounds/over.wav"), platform::sound::kMaxSoundFileBytes + 1);
    Wav("at.wav");
    std::filesystem::resize_file(HostFile("Sounds/at.wav"), platform::sound::kMaxSoundFileBytes);
    struct Case {
        const char16_t *path;
        HRESULT result;
    } cases[] = {
        {u"\\Sounds\\Chimf.wav", E_FILE_NOT_FOUND},
        {u"\\Sounds\\huge.wav", E_FILE_NOT_FOUND},
        {u"\\Sounds\\over.wav", E_FILE_NOT_FOUND},
        {u"\\Sounds\\outside.wav", E_FILE_NOT_FOUND},
        {u"\\Sounds\\at.wav", S_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(platform::text::ToUtf8(c.path));
        HSOUND sound = reinterpret_cast<HSOUND>(1);
        HRESULT result = S_OK;
        const auto open = [&] {
            return SndOpen(c.path, &sound);
        };
        EXPECT_TRUE(testsupport::ReturnsWithoutWaitingOn(HostFile("Sounds/Chimf.wav"), open, result, 10))
            << "it waited on the FIFO";
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(sound != nullptr, c.result == S_OK);
        if (sound) {
            // The file at the bound must also play, with its long tail of zeros after the declared
            // data.
            EXPECT_EQ(SndPlayAsync(sound, 0), S_OK);
            EXPECT_EQ(SndClose(sound), S_OK);
        }
    }
    EXPECT_EQ(OpenSoundCount(), 0u);
}

TEST_F(Snd, PathsFollowTheDeviceRootWithoutRegardToCase)
{
    Wav("Ring.wav");
    HSOUND sound = nullptr;
    ASSERT_EQ(SndOpen(u"\\SOUNDS\\ring.WAV", &sound), S_OK);
    ASSERT_EQ(SndPlayAsync(sound, 0), S_OK);
    // The list gives the path as the caller spelled it, not the name Ring.wav on disk.
    EXPECT_EQ(PlayingSounds(), Paths{u"\\SOUNDS\\ring.WAV"});
    EXPECT_EQ(SndClose(sound), S_OK);
}

TEST_F(Snd, PlayThenCloseEndsThatSoundOnly)
{
    HSOUND a = nullptr, b = nullptr;
    ASSERT_EQ(SndOpen(Wav("a.wav").c_str(), &a), S_OK);
    ASSERT_EQ(SndOpen(Wav("b.wav").c_str(), &b), S_OK);
    EXPECT_FALSE(IsPlaying(a));
    EXPECT_EQ(SndPlayAsync(a, 0), S_OK);
    EXPECT_EQ(SndPlayAsync(b, 0), S_OK);
    EXPECT_TRUE(IsPlaying(a));
    // The list is compared in the order the sounds were started. The outer parentheses keep the
    // macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(PlayingSounds(), (Paths{u"\\Sounds\\a.wav", u"\\Sounds\\b.wav"}));

    // Closed while still playing: no SndStop is needed first.
    EXPECT_EQ(SndClose(a), S_OK);
    EXPECT_FALSE(IsPlaying(a));
    EXPECT_EQ(PlayingSounds(), Paths{u"\\Sounds\\b.wav"});
    EXPECT_EQ(OpenSoundCount(), 1u);

    // A closed handle stays dead, also for a later open.
    HSOUND c = nullptr;
    ASSERT_EQ(SndOpen(Wav("c.wav").c_str(), &c), S_OK);
    // Were the value of a reused for c, the stale calls below would reach the new sound instead of
    // failing.
    EXPECT_NE(c, a);
    EXPECT_EQ(SndClose(a), E_HANDLE);
    EXPECT_EQ(SndPlayAsync(a, 0), E_HANDLE);
    EXPECT_EQ(SndClose(nullptr), E_HANDLE);
    EXPECT_EQ(SndClose(b), S_OK);
    EXPECT_EQ(SndClose(c), S_OK);
}

TEST_F(Snd, PlayingAgainDoesNotAddASecondVoice)
{
    HSOUND a = nullptr;
    ASSERT_EQ(SndOpen(Wav("a.wav").c_str(), &a), S_OK);
    EXPECT_EQ(SndPlayAsync(a, 0), S_OK);
    EXPECT_EQ(SndPlayAsync(a, 0), S_OK);
    EXPECT_EQ(PlayingSounds(), Paths{u"\\Sounds\\a.wav"});
    // Flags other than 0 are refused even for a valid handle.
    EXPECT_EQ(SndPlayAsync(a, 1), E_INVALIDARG);
    EXPECT_EQ(SndClose(a), S_OK);
}

TEST_F(Snd, StopWithProcessScopeStopsEverySoundButKeepsTheHandles)
{
    HSOUND a = nullptr, b = nullptr;
    ASSERT_EQ(SndOpen(Wav("a.wav").c_str(), &a), S_OK);
    ASSERT_EQ(SndOpen(Wav("b.wav").c_str(), &b), S_OK);
    SndPlayAsync(a, 0);
    SndPlayAsync(b, 0);
    // Process scope takes no handle, and 2 is no accepted scope. Both calls must fail without
    // stopping anything, which the count of two then confirms.
    EXPECT_EQ(SndStop(SND_SCOPE_PROCESS, a), E_INVALIDARG);
    EXPECT_EQ(SndStop(SND_SCOPE(2), nullptr), E_INVALIDARG);
    EXPECT_EQ(PlayingSounds().size(), 2u);

    EXPECT_EQ(SndStop(SND_SCOPE_PROCESS, nullptr), S_OK);
    EXPECT_TRUE(PlayingSounds().empty());
    EXPECT_EQ(OpenSoundCount(), 2u);
    // b plays again without being reopened, so the stop left its handle usable.
    EXPECT_EQ(SndPlayAsync(b, 0), S_OK);
    EXPECT_TRUE(IsPlaying(b));
    EXPECT_EQ(SndClose(a), S_OK);
    EXPECT_EQ(SndClose(b), S_OK);
}

TEST_F(Snd, ASoundThatPlaysToItsEndIsNoLongerPlaying)
{
    HSOUND a = nullptr;
    // 441 frames at 22050 Hz last 20 ms, which keeps the wait for the end short.
    ASSERT_EQ(SndOpen(Wav("short.wav", 22050, 1, 441).c_str(), &a), S_OK);
    ASSERT_EQ(SndPlayAsync(a, 0), S_OK);
    EXPECT_TRUE(IsPlaying(a));
    // Released only after the check above: a sound this short could otherwise end before IsPlaying
    // is asked.
    SetPlaybackHeld(false);
    // The dummy driver consumes in real time; wait generously for the end.
    for (int i = 0; i < 1000 && IsPlaying(a); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(IsPlaying(a));
    EXPECT_TRUE(PlayingSounds().empty());
    // Finished is not closed: it plays again.
    EXPECT_EQ(SndPlayAsync(a, 0), S_OK);
    EXPECT_EQ(SndClose(a), S_OK);
}

} // namespace
