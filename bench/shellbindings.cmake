# The requests and the core module are the shell's own code.
target_link_libraries(bench_shellbindings PRIVATE trelinapp)
