/*
 * Opens a clip, asks it for one frame fitted to the box, and lets the clip go again on return.
 */
#include "platform/imagingkit/VideoFrame.h"

#include "platform/imagingkit/VideoClip.h"

namespace platform::imagingkit {

bool DecodeFirstVideoFrame(std::u16string_view cePath, int boxWidth, int boxHeight, VideoFrame &frame, std::string *why)
{
    // Reset before the checks, so a caller that reuses a frame does not keep its old picture after
    // an early return.
    frame = VideoFrame();
    if (why)
        why->clear();
    if (boxWidth <= 0 || boxHeight <= 0)
        return false;
    std::unique_ptr<VideoClip> clip = VideoClip::Open(cePath, why);
    int durationMs = 0;
    if (!clip)
        return false;
    if (clip->Next(boxWidth, boxHeight, frame, durationMs))
        return true;
    if (why)
        *why = clip->Refusal().empty() ? "no frame could be decoded" : clip->Refusal();
    return false;
}

} // namespace platform::imagingkit
