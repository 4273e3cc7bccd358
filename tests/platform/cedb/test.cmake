# A test writes a record as another program might, with SQLite directly.
target_link_libraries(${name} PRIVATE SQLite::SQLite3)
