// Removers, renamers and folder makers that go by name, through any linked folder.
namespace fs = std::filesystem;
void Tidy(const std::string &path, const std::string &other)
{
    std::filesystem::remove(path);
    std::filesystem::remove_all(path);
    fs::rename(path, other);
    std::filesystem::create_directory(path);
    fs::create_directories(path);
    std::filesystem::create_symlink(other, path);
    std::remove(path.c_str());
    ::unlink(path.c_str());
    rmdir(path.c_str());
    std::rename(path.c_str(), other.c_str());
    mkdir(path.c_str(), 0700);
    unlinkat(folder, "name", 0);
    renameat(folder, "a", folder, "b");
    mkdirat(folder, "made", 0700);
    symlink(other.c_str(), path.c_str());
}
