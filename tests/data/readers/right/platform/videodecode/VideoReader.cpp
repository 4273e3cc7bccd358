// Opens input on the caller's context with no path; FFmpeg's zero becomes true.
bool Open(AVFormatContext *format)
{
    return avformat_open_input(&format, nullptr, nullptr, nullptr) == 0;
}
