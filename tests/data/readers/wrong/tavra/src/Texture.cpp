// Tells whether the host path opens for binary reading.
bool Load(const char *hostPath)
{
    std::FILE *file = std::fopen(hostPath, "rb");
    return file != nullptr;
}
