#include "platform/imagingkit/VideoClip.h"

#include <string>

#include "platform/fs/CePath.h"
#include "platform/imagingkit/VideoModule.h"

namespace platform::imagingkit {

std::unique_ptr<VideoClip> VideoClip::Open(std::u16string_view cePath)
{
    const VideoModule *module = LoadVideoModule();
    if (!module || !IsVideoFile(cePath))
        return nullptr;
    const std::string path = fs::HostPath(cePath);
    void *reader = module->open(path.c_str());
    if (!reader)
        return nullptr;
    return std::unique_ptr<VideoClip>(new VideoClip(module, reader));
}

VideoClip::~VideoClip()
{
    m_module->close(m_reader);
}

bool VideoClip::Next(int boxWidth, int boxHeight, VideoFrame &frame, int &durationMs)
{
    frame = VideoFrame();
    durationMs = 0;
    return boxWidth > 0 && boxHeight > 0 && m_module->next(m_reader, boxWidth, boxHeight, &frame, &durationMs);
}

} // namespace platform::imagingkit
