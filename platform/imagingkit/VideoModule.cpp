/*
 * Finds the decoder library beside the one that holds this code, loads it and looks up its three
 * entries into one table shared by the whole process. The work runs a single time, and later calls
 * return its result, whether that was the table or null.
 */
#include "platform/imagingkit/VideoModule.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace platform::imagingkit {

const VideoModule *LoadVideoModule()
{
    static VideoModule module{};
    static bool loaded = false;
    static std::once_flag once;
    // An early return still completes the once_flag, so a failed load is not tried again. Threads
    // that arrive during the first call wait here until it has finished.
    std::call_once(once, [] {
        Dl_info self{};
        if (!dladdr(reinterpret_cast<void *>(&LoadVideoModule), &self) || !self.dli_fname) {
            std::fprintf(stderr, "[imagingkit] cannot tell where the platform library lies; no videos\n");
            return;
        }
        std::string path = self.dli_fname;
        const std::size_t slash = path.rfind('/');
        // For example, /opt/app/libx.so gives /opt/app/libtrelinvideo.so. A name without a slash
        // gives ./libtrelinvideo.so, where the slash keeps dlopen from searching its library path.
        path = (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/libtrelinvideo.so";
        void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "[imagingkit] the video decoder does not load (%s); no videos\n", dlerror());
            return;
        }
        module.open = reinterpret_cast<decltype(module.open)>(dlsym(handle, "trelin_video_open"));
        module.next = reinterpret_cast<decltype(module.next)>(dlsym(handle, "trelin_video_next"));
        module.close = reinterpret_cast<decltype(module.close)>(dlsym(handle, "trelin_video_close"));
        loaded = module.open && module.next && module.close;
        if (!loaded)
            std::fprintf(stderr, "[imagingkit] %s lacks a decoder entry; no videos\n", path.c_str());
    });
    return loaded ? &module : nullptr;
}

} // namespace platform::imagingkit
