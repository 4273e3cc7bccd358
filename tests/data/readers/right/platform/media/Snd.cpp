// Decoded from the bytes the door read, never by path (no fopen( or RWFromFile( here).
bool Decode(const std::string &bytes)
{
    return sdl.LoadWAV_RW(sdl.RWFromConstMem(bytes.data(), int(bytes.size())), 1, &spec, &buffer, &length);
}
