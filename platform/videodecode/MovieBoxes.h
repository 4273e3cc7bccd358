#pragma once
// What the boxes of an ISO media file (MP4, 3GP, 3G2) would make the demuxer build
// beyond the bytes it reads (part of the video decoder module): a compressed
// movie box (cmov) is inflated to whatever size it declares, and a sample size
// table of one size for all samples claims any number of them in a few bytes, each
// of which becomes an entry of the stream's index. The boxes are walked over the
// file's own descriptor before the demuxer sees it, so such a file is refused at
// the cost of reading its box headers.
#include <cstdint>

namespace platform::videodecode {

class VideoSource;

struct MovieClaims {
    bool compressed = false;   // a compressed movie box where the demuxer would inflate it
    std::uint64_t samples = 0; // samples claimed by the sample size tables of every track
    bool tooManyBoxes = false; // more box bytes than `budget` to walk
    bool unread = false;       // the file could not be read
};

// Walks the boxes of the file behind `source`, reading at most `budget` bytes of
// box headers (and of the few boxes searched whole).
MovieClaims ClaimsOfMovie(const VideoSource &source, std::int64_t budget);

} // namespace platform::videodecode
