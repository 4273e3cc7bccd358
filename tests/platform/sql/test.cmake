# The tests make their connections, and the files the callers find broken, with SQLite directly.
target_link_libraries(${name} PRIVATE SQLite::SQLite3)
