// The door itself may call SQLite's open and the system's.
void Door(const char *path, sqlite3 **db)
{
    const int fd = ::openat(AT_FDCWD, path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600);
    sqlite3_open_v2(path, db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
}
