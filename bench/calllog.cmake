# The call history is read through the shell's library (its contact matching included).
target_link_libraries(bench_calllog PRIVATE trelinapp)
