# The music services live in the shell's library.
target_link_libraries(bench_music PRIVATE trelinapp)

# The library queries' reference runs as a program of its own: plain SQLite with the
# C library's heap as it comes, none of the project's settings.
add_executable(bench_music_sqlite_peer ${CMAKE_CURRENT_SOURCE_DIR}/music/PlainSqlitePeer.cpp)
target_link_libraries(bench_music_sqlite_peer PRIVATE SQLite::SQLite3)
# Not named bench_*: tools/check-benchmarks runs every such program as a benchmark.
set_target_properties(bench_music_sqlite_peer PROPERTIES OUTPUT_NAME music-sqlite-peer)
add_dependencies(bench_music bench_music_sqlite_peer)
target_compile_definitions(bench_music PRIVATE TRELIN_MUSIC_SQLITE_PEER="$<TARGET_FILE:bench_music_sqlite_peer>")
