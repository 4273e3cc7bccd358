# The store's tests watch the statements its library connection runs.
target_link_libraries(${name} PRIVATE SQLite::SQLite3)
