// The check a song file passes before its tags are read: it looks like its kind at
// its start and end, and looking costs a bounded number of bytes whatever its size.
#include "SongProbe.h"

#include "platform/fs/DeviceRoot.h"

#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using sonorel::kProbeBytes;

// A file of `size` bytes, zero but for the pieces placed in it (as a sparse file is).
struct VirtualFile {
    // Put and Size only ever raise this, so neither can cut off bytes placed before.
    std::uint64_t size = 0;
    // Keyed by start offset: a second Put at the same offset replaces the first.
    std::map<std::uint64_t, std::string> pieces;
    // Mutable so that the const Read can count; the checks see their cases as const.
    mutable std::uint64_t bytesRead = 0;

    VirtualFile &Put(std::uint64_t at, const std::string &bytes)
    {
        pieces[at] = bytes;
        size = std::max(size, at + bytes.size());
        return *this;
    }
    VirtualFile &Size(std::uint64_t bytes)
    {
        size = std::max(size, bytes);
        return *this;
    }
    std::string Read(std::uint64_t offset, std::size_t count) const
    {
        // Must come first: size - offset is unsigned and would wrap for an offset past the end.
        if (offset >= size)
            return {};
        std::string bytes(std::size_t(std::min<std::uint64_t>(count, size - offset)), '\0');
        // Pieces are laid down in rising offset, so where two overlap the one that starts later
        // wins.
        for (const auto &[at, piece] : pieces)
            for (std::size_t i = 0; i < piece.size(); ++i)
                if (at + i >= offset && at + i < offset + bytes.size())
                    bytes[std::size_t(at + i - offset)] = piece[i];
        // Counts the bytes handed out, not those asked for, so a read cut short at the end costs
        // only its real length.
        bytesRead += bytes.size();
        return bytes;
    }
};

// MPEG-1 layer III frames of 128 kbit/s at 44.1 kHz: 417 bytes each.
std::string Frames(int count)
{
    // The explicit length keeps the header's closing zero byte. The frame size is 144 * 128000 /
    // 44100 = 417.9, cut to 417.
    std::string frame("\xFF\xFB\x90\x00", 4);
    frame.resize(417, '\0');
    std::string frames;
    for (int i = 0; i < count; ++i)
        frames += frame;
    return frames;
}

// Only the ten-byte header; the caller leaves room for the body. The size goes out as four groups
// of seven bits, highest first: 5000 = 39 * 128 + 8 becomes 0, 0, 39, 8, and the next piece
// belongs at 5010. Sizes need to stay below 2^28, as higher bits are dropped.
std::string Id3v2(std::uint32_t bodySize)
{
    std::string tag("ID3\x03\x00\x00", 6);
    for (int shift = 21; shift >= 0; shift -= 7)
        tag += char((bodySize >> shift) & 0x7F);
    return tag;
}

// Lowest byte first, whatever the byte order of the machine: 36 becomes 24 00 00 00 in hex.
std::string Le32(std::uint32_t n)
{
    return {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
}

// 44 bytes, so the RIFF size is 44 - 8 = 36. Both sizes cover the header alone, and the samples a
// case appends are not counted in them.
std::string WavHeader()
{
    return "RIFF" + Le32(36) + "WAVE" + "fmt " + Le32(16) + std::string(16, '\x01') + "data" + Le32(0);
}

constexpr std::uint64_t kMiB = 1 << 20;

TEST(SongProbe, PassesSongsAndRefusesFilesWhoseTagsWouldCostAWalkThroughThem)
{
    // 10000 empty chunks of 8 bytes and no data chunk: a walk would take a step for each.
    std::string junkChunks = "RIFF" + Le32(0xFFFFFFF0u) + "WAVE";
    for (int i = 0; i < 10000; ++i)
        junkChunks += "JUNK" + Le32(0);
    // The first byte's top bit marks the last block, and here it stays clear; the flac file that
    // passes has 0x80 there, with a length of 0x22 = 34.
    std::string flacBlocks = "fLaC";
    for (int i = 0; i < 100; ++i)
        flacBlocks += std::string("\x01\x00\x00\x00", 4); // padding, never the last
    // Each refused row breaks one thing. The file over the limit has frames at both ends, so only
    // its size can refuse it; the upper-case .MP3 row shows that the extension's case does not
    // matter.
    struct Case {
        const char *what;
        const char *extension;
        VirtualFile file;
        bool worth;
    } cases[] = {
        {"an mp3 of frames", ".MP3", VirtualFile().Put(0, Frames(400)), true},
        {"an mp3 with a tag and an ID3v1 tag", ".mp3",
         VirtualFile().Put(0, Id3v2(5000)).Put(5010, Frames(400)).Put(5010 + 400 * 417, "TAG" + std::string(125, ' ')),
         true},
        {"an mp3 without frames", ".mp3", VirtualFile().Size(512 * kMiB), false},
        {"an mp3 whose frames stop at its start", ".mp3", VirtualFile().Put(0, Frames(10)).Size(512 * kMiB), false},
        {"an mp3 whose frames are only at its end", ".mp3",
         VirtualFile().Put(512 * kMiB, Frames(10)), false},
        {"an mp3 with a single frame", ".mp3", VirtualFile().Put(0, Frames(1)), false},
        {"an mp3 with a tag too large to read", ".mp3", VirtualFile().Put(0, Id3v2(100 << 20)).Size(120 * kMiB), false},
        {"an mp3 larger than the limit", ".mp3",
         VirtualFile().Put(0, Frames(10)).Put(sonorel::kMaxSongBytes, Frames(10)), false},
        {"a flac file", ".flac", VirtualFile().Put(0, "fLaC" + std::string("\x80\x00\x00\x22", 4) + std::string(34, '\x01')),
         true},
        {"a flac file of endless metadata blocks", ".flac", VirtualFile().Put(0, flacBlocks), false},
        {"a flac file without its mark", ".flac", VirtualFile().Size(512 * kMiB), false},
        {"an ogg file", ".ogg", VirtualFile().Put(0, "OggS").Put(4000, "OggS"), true},
        {"an ogg file without pages at its end", ".ogg", VirtualFile().Put(0, "OggS").Size(512 * kMiB), false},
        {"a wav file", ".wav", VirtualFile().Put(0, WavHeader() + std::string(800, '\x01')), true},
        {"a wav file of endless chunks", ".wav", VirtualFile().Put(0, junkChunks), false},
        {"a wav file without its mark", ".wav", VirtualFile().Size(512 * kMiB), false},
        {"another kind", ".mid", VirtualFile().Put(0, Frames(10)), false},
    };
    for (const Case &c : cases) {
        // The probe sees the file only through this reader, so 512 MiB cases need no disk and the
        // bytes read can be counted.
        const bool worth = sonorel::LooksLikeSong(c.extension, c.file.size, [&](std::uint64_t at, std::size_t count) {
            return c.file.Read(at, count);
        });
        EXPECT_EQ(worth, c.worth) << c.what;
        // Whatever the file, a few bounded reads decide.
        EXPECT_LE(c.file.bytesRead, 4 * kProbeBytes) << c.what;
    }
}

TEST(SongProbe, SongsAsTheSoundLibraryWritesThemPassAndAFifoIsRefusedAtOnce)
{
    const std::string folder = platform::fs::DeviceRoot() + "/probe-songs";
    std::filesystem::create_directories(folder);
    struct Kind {
        const char *name;
        int format;
    } kinds[] = {
        {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
        {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    };
    // Two seconds of mono sound, a sine of about 44100 * 0.05 / 6.283 = 351 Hz.
    std::vector<short> samples(44100 * 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = short(8000 * std::sin(double(i) * 0.05));
    for (const Kind &kind : kinds) {
        const std::string path = folder + "/" + kind.name;
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = kind.format;
        SNDFILE *sound = sf_open(path.c_str(), SFM_WRITE, &info);
        // Without a handle to ask, sf_strerror(nullptr) tells why the open failed.
        ASSERT_NE(sound, nullptr) << kind.name << ": " << sf_strerror(nullptr);
        // Set before the samples, since some formats store their tags ahead of the audio.
        sf_set_string(sound, SF_STR_TITLE, "A title");
        sf_write_short(sound, samples.data(), sf_count_t(samples.size()));
        // Closing completes the file, so it comes before the probe.
        sf_close(sound);
        EXPECT_TRUE(sonorel::WorthReading(path, std::filesystem::path(path).extension().string())) << kind.name;
    }
    // Opening a FIFO for reading normally blocks until a writer comes, and none does here: a probe
    // that simply opened it would hang the test.
    const std::string fifo = folder + "/pipe.mp3";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(sonorel::WorthReading(fifo, ".mp3"));
    // Also clears the way for the next run, as mkfifo fails on a name that exists.
    std::filesystem::remove_all(folder);
}

} // namespace
