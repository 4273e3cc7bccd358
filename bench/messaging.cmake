# The mail services live in the shell's library.
target_link_libraries(bench_messaging PRIVATE trelinapp)
