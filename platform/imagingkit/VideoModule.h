#pragma once
// The video decoder module's entries. The module lies beside this library (built
// with it) and is found by this library's own location, never through a search
// path; it is loaded on the first video and kept.
#include "platform/imagingkit/VideoFrame.h"

namespace platform::imagingkit {

struct VideoModule {
    bool (*firstFrame)(const char *hostPath, int boxWidth, int boxHeight, VideoFrame *frame);
    void *(*open)(const char *hostPath);
    bool (*next)(void *reader, int boxWidth, int boxHeight, VideoFrame *frame, int *durationMs);
    void (*close)(void *reader);
};

// Null when the module does not load or lacks an entry (said once on stderr).
const VideoModule *LoadVideoModule();

} // namespace platform::imagingkit
