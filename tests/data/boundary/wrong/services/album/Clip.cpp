// A video opened by a service itself, beside the platform's video module.
#include <libavformat/avformat.h>

bool IsClip(const char *path)
{
    AVFormatContext *context = nullptr;
    if (avformat_open_input(&context, path, nullptr, nullptr) != 0)
        return false;
    avformat_close_input(&context);
    return true;
}
