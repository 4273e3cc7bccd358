// Streams made and kept, and a compressed list, all read by path.
std::string Read(const std::string &path)
{
    auto in = std::ifstream(path, std::ios::binary);
    Parse(std::ifstream{path});
    std::fstream both(path);
    gzFile list = gzopen(path.c_str(), "rb");
    return {};
}
