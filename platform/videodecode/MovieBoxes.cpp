#include "platform/videodecode/MovieBoxes.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/videodecode/VideoSource.h"

namespace platform::videodecode {

namespace {

// Deeper than the demuxer goes itself.
constexpr int kMaxDepth = 16;
constexpr int kWindowBytes = 64 * 1024;

// The boxes the demuxer reads as lists of boxes: a compressed movie box or a
// sample table in any of them is reached. A free or hoov box may hold the movie
// box of an edited file, which the demuxer then reads too.
constexpr std::string_view kContainers[] = {"moov", "hoov", "free", "trak", "mdia", "minf", "stbl",
                                            "dinf", "edts", "mvex", "moof", "traf", "tref", "udta",
                                            "ilst", "sinf", "schi", "wave", "clip", "matt"};

bool IsContainer(std::string_view type)
{
    return std::find(std::begin(kContainers), std::end(kContainers), type) != std::end(kContainers);
}

// The file's bytes through a window, so that many small boxes cost few reads.
class Bytes {
public:
    explicit Bytes(const VideoSource &source) : m_source(source), m_window(kWindowBytes) {}

    std::int64_t Size() const { return m_source.Size(); }
    // `count` bytes (at most the window's) at `offset`; false past the end or on an error.
    bool Get(std::int64_t offset, void *out, int count)
    {
        if (offset < 0 || count > kWindowBytes || offset + count > Size())
            return false;
        if (offset < m_start || offset + count > m_start + m_length) {
            m_length = m_source.ReadAt(offset, m_window.data(), kWindowBytes);
            m_start = offset;
            if (m_length < count) {
                m_length = 0;
                return false;
            }
        }
        std::memcpy(out, m_window.data() + (offset - m_start), static_cast<std::size_t>(count));
        return true;
    }

private:
    const VideoSource &m_source;
    std::vector<std::uint8_t> m_window;
    std::int64_t m_start = 0;
    std::int64_t m_length = 0;
};

std::uint64_t BigEndian(const std::uint8_t *bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// Claims add up past any budget: the sums stop at the largest count.
std::uint64_t Sum(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::uint64_t Product(std::uint64_t a, std::uint64_t b)
{
    return b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b ? std::numeric_limits<std::uint64_t>::max()
                                                                       : a * b;
}

class Walk {
public:
    Walk(const VideoSource &source, std::int64_t budget) : m_bytes(source), m_left(budget) {}

    // The claims of the last track counted in with the rest.
    void EndTrack()
    {
        // Each edit rebuilds the track's index over its span, which may be every
        // sample of the track.
        claims.samples = Sum(claims.samples, Product(m_track.samples, std::max<std::uint64_t>(1, m_track.edits)));
        claims.edits = Sum(claims.edits, m_track.edits);
        m_track = Track();
    }

    void Boxes(std::int64_t from, std::int64_t end, int depth)
    {
        std::int64_t at = from;
        while (at + 8 <= end && !Stopped()) {
            std::uint8_t head[16];
            if (!Spend(8) || !Read(at, head, 8))
                return;
            const std::string_view type(reinterpret_cast<const char *>(head + 4), 4);
            std::uint64_t size = BigEndian(head, 4);
            std::int64_t header = 8;
            // As the demuxer reads a size: 1 for a 64-bit one after the type, 0
            // for "up to the end".
            if (size == 1 && at + 16 <= end) {
                if (!Spend(8) || !Read(at + 8, head + 8, 8))
                    return;
                size = BigEndian(head + 8, 8);
                header = 16;
            } else if (size == 0) {
                size = static_cast<std::uint64_t>(end - at);
            }
            if (size < static_cast<std::uint64_t>(header))
                return;
            const std::int64_t boxEnd =
                size > static_cast<std::uint64_t>(end - at) ? end : at + static_cast<std::int64_t>(size);
            Box(type, at + header, boxEnd, depth);
            at = boxEnd;
        }
    }

    MovieClaims claims;

private:
    // What the boxes read since a track box began claim for it: the demuxer gives
    // a table to the last track it made, wherever the table stands.
    struct Track {
        std::uint64_t samples = 0;
        std::uint64_t edits = 0;
    };

    bool Stopped() const { return claims.compressed || claims.tooManyBoxes || claims.unread; }
    bool Spend(std::int64_t bytes)
    {
        m_left -= bytes;
        if (m_left < 0)
            claims.tooManyBoxes = true;
        return m_left >= 0;
    }
    bool Read(std::int64_t offset, void *out, int count)
    {
        if (!m_bytes.Get(offset, out, count))
            claims.unread = true;
        return !claims.unread;
    }

    void Box(std::string_view type, std::int64_t from, std::int64_t end, int depth)
    {
        if (type == "cmov") {
            claims.compressed = true;
        } else if (type == "trak" && depth < kMaxDepth) {
            EndTrack();
            claims.tracks = Sum(claims.tracks, 1);
            Boxes(from, end, depth + 1);
        } else if (type == "moof" && depth < kMaxDepth) {
            // Each fragment is an entry of the fragment index, whatever it holds.
            claims.fragments = Sum(claims.fragments, 1);
            Boxes(from, end, depth + 1);
        } else if (type == "sidx") {
            // Version and flags, the reference's track, the time scale, the first
            // time and offset (32 bits each in version 0, 64 in version 1), 16
            // reserved bits, then the count of references: each names a fragment
            // of the index, and is read even past the box's end. Other versions
            // the demuxer skips.
            std::uint8_t version = 0;
            std::uint8_t count[2];
            if (from + 1 <= end && Spend(1) && Read(from, &version, 1) && version <= 1) {
                const std::int64_t countAt = from + (version == 1 ? 30 : 22);
                if (countAt + 2 <= m_bytes.Size() && Spend(2) && Read(countAt, count, 2))
                    claims.fragments = Sum(claims.fragments, BigEndian(count, 2));
            }
        } else if (type == "stsz" || type == "stz2") {
            // Version and flags, then the one size (or the field's width), then the count.
            std::uint8_t count[4];
            if (from + 12 <= end && Spend(12) && Read(from + 8, count, 4))
                m_track.samples = Sum(m_track.samples, BigEndian(count, 4));
        } else if (type == "trun") {
            // A fragment's run: version and flags, then its count of samples, each an
            // entry of its track's index whether or not the run describes it.
            std::uint8_t count[4];
            if (from + 8 <= end && Spend(8) && Read(from + 4, count, 4))
                claims.samples = Sum(claims.samples, BigEndian(count, 4));
        } else if (type == "elst") {
            // Version and flags, then a count the demuxer sets aside for what the
            // box holds: its entries of 12 bytes (20 in version 1).
            std::uint8_t version = 0;
            if (from + 8 <= end && Spend(1) && Read(from, &version, 1))
                m_track.edits =
                    Sum(m_track.edits, static_cast<std::uint64_t>(end - from - 8) / (version == 1 ? 20 : 12));
        } else if (type == "stsd") {
            // A sample description may end in boxes of any kind, at offsets that
            // depend on its coding: the whole of it is searched.
            claims.compressed = Holds(from, end, "cmov");
        } else if (type == "meta" && depth < kMaxDepth) {
            // Its boxes start at its handler box, wherever that is (as the demuxer
            // looks for it).
            for (std::int64_t at = from; at + 4 <= end && !Stopped(); at += 4) {
                char tag[4];
                if (Spend(4) && Read(at, tag, 4) && std::string_view(tag, 4) == "hdlr") {
                    Boxes(at - 4, end, depth + 1);
                    break;
                }
            }
        } else if (IsContainer(type) && depth < kMaxDepth) {
            Boxes(from, end, depth + 1);
        }
    }

    // Whether the bytes from `from` to `end` hold `tag`.
    bool Holds(std::int64_t from, std::int64_t end, std::string_view tag)
    {
        std::vector<char> bytes(kWindowBytes);
        const auto overlap = static_cast<std::int64_t>(tag.size() - 1);
        for (std::int64_t at = from; at + overlap < end && !Stopped(); at += kWindowBytes - overlap) {
            const int count = static_cast<int>(std::min<std::int64_t>(kWindowBytes, end - at));
            if (!Spend(count) || !Read(at, bytes.data(), count))
                return false;
            if (std::string_view(bytes.data(), static_cast<std::size_t>(count)).find(tag) != std::string_view::npos)
                return true;
        }
        return false;
    }

    Bytes m_bytes;
    std::int64_t m_left;
    Track m_track;
};

} // namespace

MovieClaims ClaimsOfMovie(const VideoSource &source, std::int64_t budget)
{
    Walk walk(source, budget);
    walk.Boxes(0, source.Size(), 0);
    walk.EndTrack();
    return walk.claims;
}

} // namespace platform::videodecode
