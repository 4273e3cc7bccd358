# The music services live in the shell's library; the references read the library
# file with SQLite directly.
target_link_libraries(bench_music PRIVATE trelinapp SQLite::SQLite3)
