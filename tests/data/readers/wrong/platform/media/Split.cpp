// Calls whose "(" stands on the next line.
std::FILE *Load(const char *hostPath)
{
    std::FILE *file = std::fopen
        (hostPath, "rb");
    std::filesystem::remove
        (hostPath);
    return file;
}
