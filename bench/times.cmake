# Times live in the shell's library.
target_link_libraries(bench_times PRIVATE trelinapp)
