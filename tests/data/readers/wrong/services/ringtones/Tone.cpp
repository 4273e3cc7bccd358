// Returns the file's bytes unchanged; a failed open gives an empty string.
std::string Read(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
