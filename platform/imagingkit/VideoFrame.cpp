#include "platform/imagingkit/VideoFrame.h"

#include "platform/fs/CePath.h"
#include "platform/fs/File.h"
#include "platform/imagingkit/VideoModule.h"

#include <string>

namespace platform::imagingkit {

bool IsVideoFile(std::u16string_view cePath)
{
    // Opened through the device's one door first: a FIFO or a folder named like a
    // video is refused here without waiting, before the decoder opens it by name.
    fs::File file;
    return file.Open(cePath, fs::File::Mode::Read) && file.Size() > 0;
}

bool DecodeFirstVideoFrame(std::u16string_view cePath, int boxWidth, int boxHeight, VideoFrame &frame)
{
    frame = VideoFrame();
    if (boxWidth <= 0 || boxHeight <= 0)
        return false;
    const VideoModule *module = LoadVideoModule();
    if (!module || !IsVideoFile(cePath))
        return false;
    const std::string path = fs::HostPath(cePath);
    return module->firstFrame(path.c_str(), boxWidth, boxHeight, &frame);
}

} // namespace platform::imagingkit
