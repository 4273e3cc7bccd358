#pragma once
// ISO media files (MP4, 3GP) for the video tests, made from a small clip of
// tests/data/video whose movie box is its last box: the boxes rebuilt with the
// edits that make a file's headers claim more than they hold, a compressed movie
// box (a real zlib stream, of any size), sample size tables of one size for any
// number of samples, edit lists of any length and fragments whose runs claim any
// number of samples; and the clip rewritten as a fragmented movie, as a camera
// that writes fragments makes it. Test code; needs zlib.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport::mp4 {

inline std::string BigEndian32(std::uint32_t value)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[std::size_t(i)] = char(value >> (24 - 8 * i));
    return out;
}

inline std::string BigEndian16(std::uint16_t value)
{
    return std::string{char(value >> 8), char(value & 0xff)};
}

inline std::uint32_t Read32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | std::uint8_t(bytes[at + i]);
    return value;
}

inline std::string Box(std::string_view type, std::string_view payload)
{
    return BigEndian32(std::uint32_t(8 + payload.size())) + std::string(type) + std::string(payload);
}

// The boxes of `bytes` (a list of whole boxes, as a container's payload), each
// with its header.
inline std::vector<std::string> Boxes(std::string_view bytes)
{
    std::vector<std::string> boxes;
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        const std::uint32_t size = Read32(bytes, at);
        if (size < 8 || at + size > bytes.size())
            break;
        boxes.emplace_back(bytes.substr(at, size));
        at += size;
    }
    return boxes;
}

inline std::string_view TypeOf(std::string_view box)
{
    return box.substr(4, 4);
}

// A zlib stream of `zeros` zero bytes, made a block at a time.
inline std::string DeflatedZeros(std::size_t zeros)
{
    z_stream stream{};
    deflateInit(&stream, Z_BEST_SPEED);
    const std::vector<unsigned char> block(std::size_t(1) << 20, 0);
    std::vector<unsigned char> out(std::size_t(1) << 16);
    std::string deflated;
    std::size_t left = zeros;
    int flush = Z_NO_FLUSH;
    do {
        const std::size_t take = std::min(left, block.size());
        stream.next_in = const_cast<unsigned char *>(block.data());
        stream.avail_in = static_cast<uInt>(take);
        left -= take;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            deflated.append(reinterpret_cast<const char *>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return deflated;
}

inline std::string Deflated(std::string_view bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(bytes.data()),
             static_cast<uLong>(bytes.size()));
    out.resize(size);
    return out;
}

// A compressed movie box: its zlib stream, and the inflated size it declares.
inline std::string CompressedMovie(std::uint32_t declared, std::string_view zlibStream)
{
    return Box("cmov", Box("dcom", "zlib") + Box("cmvd", BigEndian32(declared) + std::string(zlibStream)));
}

// A clip split before its movie box (its last box).
struct Clip {
    std::string head;  // every box before the movie box, its media data among them
    std::string movie; // the movie box
};

inline Clip Split(std::string_view file)
{
    Clip clip;
    for (const std::string &box : Boxes(file)) {
        if (TypeOf(box) == "moov")
            clip.movie = box;
        else if (clip.movie.empty())
            clip.head += box;
    }
    return clip;
}

// The box with each box of the path below it rebuilt by `edit` (given the box
// at the path's end, returning its replacement); the rest as it was.
template <class Edit>
std::string EditBox(std::string_view box, const std::vector<std::string_view> &path, Edit edit, std::size_t level = 0)
{
    if (level == path.size())
        return edit(std::string(box));
    std::string payload;
    for (const std::string &child : Boxes(box.substr(8)))
        payload += TypeOf(child) == path[level] ? EditBox(child, path, edit, level + 1) : child;
    return Box(TypeOf(box), payload);
}

// The movie box with every track's samples claimed `samples` times over: its
// sample size table says one size for `samples` samples, and its sample-to-chunk
// table puts them all in each chunk.
inline std::string ClaimSamples(std::string_view movie, std::uint32_t samples)
{
    std::string edited = EditBox(movie, {"trak", "mdia", "minf", "stbl", "stsz"}, [&](std::string box) {
        // Version and flags, the one size, the count; no table.
        return Box("stsz", box.substr(8, 4) + BigEndian32(1) + BigEndian32(samples));
    });
    return EditBox(edited, {"trak", "mdia", "minf", "stbl", "stsc"}, [&](std::string box) {
        // Version, flags, the count of entries; each entry: first chunk, samples per chunk, description.
        for (std::size_t at = 16; at + 12 <= box.size(); at += 12)
            box.replace(at + 4, 4, BigEndian32(samples));
        return box;
    });
}

// The movie box with each track's edit list replaced by one of `edits` entries,
// each the whole of the track's media.
inline std::string RepeatEdits(std::string_view movie, std::uint32_t edits)
{
    return EditBox(movie, {"trak", "edts", "elst"}, [&](std::string box) {
        // Version 0: duration, media time, rate; the first entry kept as it was.
        const std::string entry = box.substr(16, 12);
        std::string payload = box.substr(8, 4) + BigEndian32(edits);
        payload.reserve(payload.size() + std::size_t(edits) * entry.size());
        for (std::uint32_t i = 0; i < edits; ++i)
            payload += entry;
        return Box("elst", payload);
    });
}

// The version, flags and first fields of a full box.
inline std::string FullBox(std::string_view type, std::uint32_t flags, std::string_view fields)
{
    return Box(type, BigEndian32(flags) + std::string(fields));
}

// The clip's track with number `id`, its sample tables empty: its samples are in
// fragments.
inline std::string FragmentedTrack(std::string_view track, std::uint32_t id)
{
    std::string edited = EditBox(track, {"tkhd"}, [&](std::string box) { return box.replace(20, 4, BigEndian32(id)); });
    return EditBox(edited, {"mdia", "minf", "stbl"}, [](const std::string &stbl) {
        std::string payload;
        for (const std::string &table : Boxes(std::string_view(stbl).substr(8))) {
            const std::string_view type = TypeOf(table);
            if (type == "stts" || type == "stsc" || type == "stco")
                payload += FullBox(type, 0, BigEndian32(0));
            else if (type == "stsz")
                payload += FullBox(type, 0, BigEndian32(0) + BigEndian32(0));
            else if (type != "stss" && type != "ctts")
                payload += table;
        }
        return Box("stbl", payload);
    });
}

// Defaults for a track's fragments, where a run does not say otherwise: its first
// sample description, samples of one unit of time and one byte (the demuxer
// refuses a run of empty samples), each depending on others.
inline std::string TrackExtends(std::uint32_t id)
{
    return FullBox("trex", 0,
                   BigEndian32(id) + BigEndian32(1) + BigEndian32(1) + BigEndian32(1) + BigEndian32(0x01010000));
}

// The movie header and the clip's track (its tables emptied) `tracks` times, each
// with a number of its own and its fragments' defaults.
inline std::string FragmentedMovie(std::string_view movie, std::uint32_t tracks)
{
    std::string header, track, extends;
    for (const std::string &child : Boxes(movie.substr(8))) {
        if (TypeOf(child) == "mvhd")
            header = child;
        else if (TypeOf(child) == "trak" && track.empty())
            track = child;
    }
    std::string payload = header;
    for (std::uint32_t id = 1; id <= tracks; ++id) {
        payload += FragmentedTrack(track, id);
        extends += TrackExtends(id);
    }
    return Box("moov", payload + Box("mvex", extends));
}

// A file whose movie has `tracks` tracks of empty tables, then one fragment in
// which every track's run claims `samples` samples and describes none.
inline std::string ClaimFragmentSamples(const Clip &clip, std::uint32_t tracks, std::uint32_t samples)
{
    std::string fragments;
    for (std::uint32_t id = 1; id <= tracks; ++id)
        fragments += Box("traf", FullBox("tfhd", 0, BigEndian32(id)) + FullBox("trun", 0, BigEndian32(samples)));
    const std::string ftyp = Boxes(clip.head).front();
    return ftyp + FragmentedMovie(clip.movie, tracks) + Box("moof", FullBox("mfhd", 0, BigEndian32(1)) + fragments);
}

// The clip as a fragmented movie: its track's tables empty, then one fragment
// whose run gives each sample's duration and size, and the samples after it.
inline std::string Fragmented(const Clip &clip)
{
    std::string sizes, durations, data;
    EditBox(clip.movie, {"trak", "mdia", "minf", "stbl", "stsz"}, [&](std::string box) {
        // A table of sizes (the one size is 0).
        for (std::size_t at = 20; at + 4 <= box.size(); at += 4)
            sizes += box.substr(at, 4);
        return box;
    });
    EditBox(clip.movie, {"trak", "mdia", "minf", "stbl", "stts"}, [&](std::string box) {
        for (std::size_t at = 16; at + 8 <= box.size(); at += 8)
            for (std::uint32_t i = 0; i < Read32(box, at); ++i)
                durations += box.substr(at + 4, 4);
        return box;
    });
    for (const std::string &box : Boxes(clip.head))
        if (TypeOf(box) == "mdat")
            data = box.substr(8);
    const std::size_t count = sizes.size() / 4;
    std::string run;
    for (std::size_t i = 0; i < count && i * 4 < durations.size(); ++i)
        run += durations.substr(i * 4, 4) + sizes.substr(i * 4, 4);
    // Flags: a data offset, the first sample's flags (a sync sample), each
    // sample's duration and size; the offset counts from the fragment's start.
    auto fragment = [&](std::uint32_t offset) {
        const std::string trun = FullBox(
            "trun", 0x000305, BigEndian32(std::uint32_t(count)) + BigEndian32(offset) + BigEndian32(0x02000000) + run);
        const std::string traf =
            Box("traf", FullBox("tfhd", 0x020000, BigEndian32(1)) + FullBox("tfdt", 0, BigEndian32(0)) + trun);
        return Box("moof", FullBox("mfhd", 0, BigEndian32(1)) + traf);
    };
    const std::string moof = fragment(std::uint32_t(fragment(0).size() + 8));
    return Boxes(clip.head).front() + FragmentedMovie(clip.movie, 1) + moof + Box("mdat", data);
}

// A segment index (version 0) of `references` fragments of track 1, each of
// `size` bytes and one unit of time, the first at the index's end.
inline std::string SegmentIndex(std::uint16_t references, std::uint32_t size)
{
    // Reference id, time scale, earliest time, first offset, reserved, count.
    std::string payload =
        BigEndian32(1) + BigEndian32(1000) + BigEndian32(0) + BigEndian32(0) + BigEndian16(0) + BigEndian16(references);
    payload.reserve(payload.size() + std::size_t(references) * 12);
    for (std::uint16_t i = 0; i < references; ++i)
        // Size (a fragment, not an index), duration, starts with a key frame.
        payload += BigEndian32(size) + BigEndian32(1) + BigEndian32(0x90000000);
    return FullBox("sidx", 0, payload);
}

// A file whose movie has `tracks` tracks of empty tables, then a segment index of
// `references` fragments that are not in the file.
inline std::string IndexFragments(const Clip &clip, std::uint32_t tracks, std::uint16_t references)
{
    return Boxes(clip.head).front() + FragmentedMovie(clip.movie, tracks) + SegmentIndex(references, 1);
}

// A file whose movie has `tracks` tracks of empty tables, then `fragments` empty
// movie fragment boxes.
inline std::string EmptyFragments(const Clip &clip, std::uint32_t tracks, std::uint32_t fragments)
{
    std::string file = Boxes(clip.head).front() + FragmentedMovie(clip.movie, tracks);
    for (std::uint32_t i = 0; i < fragments; ++i)
        file += Box("moof", "");
    return file;
}

// The clip as a fragmented movie whose one fragment (its movie fragment box and
// its samples) a segment index before it names.
inline std::string IndexedFragmented(const Clip &clip)
{
    std::string before, fragment;
    for (const std::string &box : Boxes(Fragmented(clip)))
        (TypeOf(box) == "moof" || TypeOf(box) == "mdat" ? fragment : before) += box;
    return before + SegmentIndex(1, std::uint32_t(fragment.size())) + fragment;
}

// The movie box with each of its tracks `copies` times.
inline std::string RepeatTracks(std::string_view movie, int copies)
{
    std::string payload;
    for (const std::string &child : Boxes(movie.substr(8)))
        for (int i = 0; i < (TypeOf(child) == "trak" ? copies : 1); ++i)
            payload += child;
    return Box("moov", payload);
}

} // namespace testsupport::mp4
