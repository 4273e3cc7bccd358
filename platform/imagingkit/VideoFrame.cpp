#include "platform/imagingkit/VideoFrame.h"

#include "platform/fs/CePath.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace platform::imagingkit {

namespace {

using FirstFrame = bool (*)(const char *, int, int, VideoFrame *);

// The decoder lives in a module beside this library (built with it), found by
// this library's own location, never through a search path. Loaded once, on the
// first video, and kept.
FirstFrame Decoder()
{
    static FirstFrame decoder = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        Dl_info self{};
        if (!dladdr(reinterpret_cast<void *>(&DecodeFirstVideoFrame), &self) || !self.dli_fname) {
            std::fprintf(stderr, "[imagingkit] cannot tell where the platform library lies; no video pictures\n");
            return;
        }
        std::string module = self.dli_fname;
        const std::size_t slash = module.rfind('/');
        module = (slash == std::string::npos ? std::string(".") : module.substr(0, slash)) + "/libtrelinvideo.so";
        void *handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "[imagingkit] the video decoder does not load (%s); no video pictures\n", dlerror());
            return;
        }
        decoder = reinterpret_cast<FirstFrame>(dlsym(handle, "trelin_video_first_frame"));
        if (!decoder)
            std::fprintf(stderr, "[imagingkit] %s has no decoder entry; no video pictures\n", module.c_str());
    });
    return decoder;
}

} // namespace

bool DecodeFirstVideoFrame(std::u16string_view cePath, int boxWidth, int boxHeight, VideoFrame &frame)
{
    frame = VideoFrame();
    if (boxWidth <= 0 || boxHeight <= 0)
        return false;
    const FirstFrame decoder = Decoder();
    if (!decoder)
        return false;
    const std::string path = fs::HostPath(cePath);
    return decoder(path.c_str(), boxWidth, boxHeight, &frame);
}

} // namespace platform::imagingkit
