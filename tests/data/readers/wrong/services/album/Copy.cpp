// Files copied and made by name, and a temporary file made beside them.
void Keep(const std::filesystem::path &from, const std::filesystem::path &to, std::string &pattern)
{
    std::filesystem::copy_file(from, to);
    std::filesystem::copy(from, to);
    const int fd = mkstemp(pattern.data());
    char *folder = ::mkdtemp(pattern.data());
}
