// Outside platform/ too, SQLite opens nothing by itself.
void Open(sqlite3 **db) { sqlite3_open16(u"cache.db", db); }
