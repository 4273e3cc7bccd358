/*
 * Plays a video through the decoder module's function table: Open pairs a checked file with a
 * reader, Next pulls frames from it, and the destructor closes it.
 */
#include "platform/imagingkit/VideoClip.h"

#include "platform/imagingkit/VideoModule.h"

namespace platform::imagingkit {

std::unique_ptr<VideoClip> VideoClip::Open(std::u16string_view cePath, std::string *why)
{
    std::string reason;
    VideoFile file;
    const VideoModule *module = LoadVideoModule();
    void *reader = nullptr;
    if (!module)
        reason = "this phone has no video decoder";
    else if (OpenVideoFile(cePath, file, reason))
        reader = module->open(file.fd.Get(), file.size, &reason);
    if (why)
        *why = reason;
    // Covers a missing module, a refused file and a failed open alike, so every clip built has a
    // reader.
    if (!reader)
        return nullptr;
    return std::unique_ptr<VideoClip>(new VideoClip(module, std::move(file), reader));
}

VideoClip::~VideoClip()
{
    // The reader first: it reads the file until it goes.
    m_module->close(m_reader);
}

bool VideoClip::Next(int boxWidth, int boxHeight, VideoFrame &frame, int &durationMs)
{
    // Cleared first, so a false return leaves no stale frame; an empty box never reaches the
    // module.
    frame = VideoFrame();
    durationMs = 0;
    return boxWidth > 0 && boxHeight > 0 &&
           m_module->next(m_reader, boxWidth, boxHeight, &frame, &durationMs, &m_refusal);
}

} // namespace platform::imagingkit
