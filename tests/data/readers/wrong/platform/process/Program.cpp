// A log of the runtime folder opened with the system's call: it follows a link.
void Log(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    close(fd);
}
