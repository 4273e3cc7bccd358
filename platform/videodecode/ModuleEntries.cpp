// The video decoder module: the only code that uses the video libraries. They
// bring about a hundred more libraries with them, so the platform library loads
// this module on the first video it is asked about, not at every program's start.
#include <string>

#include "platform/videodecode/VideoReader.h"

// The module's entries (see platform/imagingkit/VideoModule.h): C linkage, so
// that the library that loads it finds them by plain names.
extern "C" {

__attribute__((visibility("default"))) void *trelin_video_open(int fd, long long size, std::string *why)
{
    std::string reason;
    auto reader = platform::videodecode::VideoReader::Open(fd, size, reason);
    if (why)
        *why = reason;
    return reader.release();
}

__attribute__((visibility("default"))) bool trelin_video_next(void *reader, int boxWidth, int boxHeight,
                                                              platform::imagingkit::VideoFrame *frame, int *durationMs,
                                                              std::string *why)
{
    int ms = 0;
    auto *video = static_cast<platform::videodecode::VideoReader *>(reader);
    const bool next = video && frame && video->Next(boxWidth, boxHeight, *frame, ms);
    if (durationMs)
        *durationMs = ms;
    if (why)
        *why = video ? video->Refusal() : std::string();
    return next;
}

__attribute__((visibility("default"))) void trelin_video_close(void *reader)
{
    delete static_cast<platform::videodecode::VideoReader *>(reader);
}
}
