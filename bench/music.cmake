# The music services live in the shell's library.
target_link_libraries(bench_music PRIVATE trelinapp)
