// A service opens its store through the platform's functions.
void connection::open(const char16_t *path) { platform::sql::Open16(path, &m_db); }
