// A tone loaded by path: a FIFO named like it holds the caller.
bool Load(const std::string &hostPath)
{
    return sdl.LoadWAV_RW(sdl.RWFromFile(hostPath.c_str(), "rb"), 1, &spec, &buffer, &length);
}
bool LoadWhole(const char *hostPath)
{
    return SDL_LoadWAV(hostPath, &spec, &buffer, &length) != nullptr;
}
