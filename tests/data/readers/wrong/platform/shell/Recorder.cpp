// Two more ways round the door: the C library's and the stream's.
void Keep(const std::string &path)
{
    FILE *file = std::fopen(path.c_str(), "a");
    std::ofstream out(path);
}
