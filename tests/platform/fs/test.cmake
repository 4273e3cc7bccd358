# The reader rule's table holds every reader of the tree: the music library's tag
# reader among them, and stores the test makes with SQLite directly.
target_link_libraries(${name} PRIVATE sonorel_reading SQLite::SQLite3)
