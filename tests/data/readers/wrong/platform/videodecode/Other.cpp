// Opens media by path through FFmpeg, whose zero result becomes true.
bool Open(const char *path)
{
    return avformat_open_input(&format, path, nullptr, nullptr) == 0;
}
