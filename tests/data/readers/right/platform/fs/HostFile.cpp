// The door itself opens files.
int Open(const std::string &path)
{
    return ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}
int OpenBelow(int folder, const char *name) { return ::openat(folder, name, O_RDONLY | O_NOFOLLOW); }
