#pragma once
// The video decoder module's entries. The module lies beside this library (built
// with it) and is found by this library's own location, never through a search
// path; it is loaded on the first video and kept. It reads only the descriptor it
// is given: the file is opened and checked on this side (see VideoFile.h).
#include <string>

#include "platform/imagingkit/VideoFrame.h"

namespace platform::imagingkit {

struct VideoModule {
    // A reader of the regular file of `size` bytes open as `fd` (borrowed: it stays
    // open until the reader is closed); null with the reason in `why`.
    void *(*open)(int fd, long long size, std::string *why);
    // The next frame fitted into the box; false at the end, or with the reason in
    // `why` when the file was given up on.
    bool (*next)(void *reader, int boxWidth, int boxHeight, VideoFrame *frame, int *durationMs, std::string *why);
    void (*close)(void *reader);
};

// Null when the module does not load or lacks an entry (said once on stderr).
const VideoModule *LoadVideoModule();

} // namespace platform::imagingkit
