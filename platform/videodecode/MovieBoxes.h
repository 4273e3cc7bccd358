#pragma once
// What the boxes of an ISO media file (MP4, 3GP, 3G2) would make the demuxer build
// beyond the bytes it reads (part of the video decoder module): a compressed
// movie box (cmov) is inflated to whatever size it declares; a sample size table
// of one size for all samples, and a fragment's run without per-sample fields,
// claim any number of samples in a few bytes, each of which becomes an entry of
// its stream's index; each edit of a track's edit list is kept and rebuilds the
// index over its span; each fragment (a movie fragment box, or a reference of a
// segment index, a few bytes each) becomes an entry of the fragment index that
// keeps a record for every track. The boxes are walked over the file's own descriptor before
// the demuxer sees it, so such a file is refused at the cost of reading its box
// headers.
#include <cstdint>

namespace platform::videodecode {

class VideoSource;

struct MovieClaims {
    bool compressed = false; // a compressed movie box where the demuxer would inflate it
    // Index entries claimed over every track together: each track's sample size
    // tables once for each of its edits, and the runs of every fragment.
    std::uint64_t samples = 0;
    std::uint64_t edits = 0;  // the entries of every track's edit lists
    std::uint64_t tracks = 0; // the track boxes, each a stream
    // The entries of the fragment index: every movie fragment box and every
    // reference of every segment index.
    std::uint64_t fragments = 0;
    bool tooManyBoxes = false; // more box bytes than `budget` to walk
    bool unread = false;       // the file could not be read
};

// Walks the boxes of the file behind `source`, reading at most `budget` bytes of
// box headers (and of the few boxes searched whole).
MovieClaims ClaimsOfMovie(const VideoSource &source, std::int64_t budget);

} // namespace platform::videodecode
