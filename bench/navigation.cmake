# The page lookups and the core module's calls are the shell's own code.
target_link_libraries(bench_navigation PRIVATE trelinapp)
