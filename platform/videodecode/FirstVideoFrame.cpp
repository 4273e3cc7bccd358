// The video decoder module: the only code that uses the video libraries. They
// bring about a hundred more libraries with them, so the platform library loads
// this module on the first video it is asked about, not at every program's start.
#include "platform/videodecode/VideoReader.h"

// The module's entries (see platform/imagingkit/VideoModule.cpp): C linkage, so
// that the library that loads it finds them by plain names.
extern "C" {

__attribute__((visibility("default"))) bool trelin_video_first_frame(const char *hostPath, int boxWidth, int boxHeight,
                                                                     platform::imagingkit::VideoFrame *frame)
{
    if (!frame)
        return false;
    *frame = platform::imagingkit::VideoFrame();
    if (boxWidth <= 0 || boxHeight <= 0)
        return false;
    auto reader = platform::videodecode::VideoReader::Open(hostPath);
    int durationMs = 0;
    return reader && reader->Next(boxWidth, boxHeight, *frame, durationMs);
}

__attribute__((visibility("default"))) void *trelin_video_open(const char *hostPath)
{
    return platform::videodecode::VideoReader::Open(hostPath).release();
}

__attribute__((visibility("default"))) bool trelin_video_next(void *reader, int boxWidth, int boxHeight,
                                                              platform::imagingkit::VideoFrame *frame, int *durationMs)
{
    int ms = 0;
    const bool next = reader && frame &&
                      static_cast<platform::videodecode::VideoReader *>(reader)->Next(boxWidth, boxHeight, *frame, ms);
    if (durationMs)
        *durationMs = ms;
    return next;
}

__attribute__((visibility("default"))) void trelin_video_close(void *reader)
{
    delete static_cast<platform::videodecode::VideoReader *>(reader);
}
}
