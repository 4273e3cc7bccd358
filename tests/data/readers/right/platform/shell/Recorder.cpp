// Calls that only look like an open: the door's own functions, members named
// open, and what a comment says (never open(path) here).
void Keep(const std::string &path, Store &store, Store *other)
{
    const int fd = platform::fs::OpenInFolder(path, options);
    store.open(path);
    other->open(path);
    Reopen(path);
    std::istringstream text(path);
}
