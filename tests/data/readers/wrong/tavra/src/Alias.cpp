// A macro that stands for the C library's open: every use of it opens by name.
#define OPEN std::fopen
#define OPEN_AT(path, mode) ::open(path, mode)
std::FILE *Load(const char *hostPath)
{
    return OPEN(hostPath, "rb");
}
