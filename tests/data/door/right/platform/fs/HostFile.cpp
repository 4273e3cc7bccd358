// Opens a name relative to an open folder, read-only, failing with -1 if its last component is a
// symbolic link.
int OpenBelow(int folder, const char *name) { return ::openat(folder, name, O_RDONLY | O_NOFOLLOW); }
