#pragma once
// Whether a file is worth giving to the tag reader. TagLib walks a file that does
// not look like its kind to its end (an ".mp3" without frames, searched for one
// byte by byte) or chunk by chunk (a WAV of millions of empty chunks), which costs
// minutes for one large file while the library waits. A file goes to it only when
// the bytes at its start and end look like its kind, within a few reads of
// bounded size, so that no file costs more than a bounded amount.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sonorel {

// A song larger than this is left out of the library.
inline constexpr std::uint64_t kMaxSongBytes = std::uint64_t(1) << 30;
// How far from a file's start (after its ID3v2 tag) and end its audio is looked for.
inline constexpr std::size_t kProbeBytes = 64 * 1024;
// An ID3v2 tag larger than this (covers are kept up to 4 MiB) is not read.
inline constexpr std::uint64_t kMaxTagBytes = 16 << 20;
// A WAV file has a handful of chunks; one with more is not read.
inline constexpr int kMaxRiffChunks = 64;

// Up to `count` bytes of the file from `offset` (fewer at its end).
using ReadAt = std::function<std::string(std::uint64_t offset, std::size_t count)>;

// The check itself, for a file of `size` bytes of the kind its extension names
// (".mp3", ".flac", ".ogg", ".wav", any case).
bool LooksLikeSong(std::string_view extension, std::uint64_t size, const ReadAt &read);

// The same for a file on the host: a regular file of at most kMaxSongBytes,
// opened without waiting on anything else.
bool WorthReading(const std::string &hostPath, std::string_view extension);
// The same for a descriptor the door has checked (read at offsets: its position stays).
bool WorthReading(int fd, std::string_view extension);

} // namespace sonorel
