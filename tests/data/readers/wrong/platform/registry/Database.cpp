// A store opened with SQLite's own call, beside the door.
bool Open(const char *path, sqlite3 **db)
{
    return sqlite3_open_v2(path, db, SQLITE_OPEN_READWRITE, nullptr) == 0;
}
