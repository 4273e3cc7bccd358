# The operator edition's services through the shell's library; the ticker reader
# loads our own ticker library, copied into the benchmark's device root.
target_link_libraries(bench_operators PRIVATE trelinapp)
add_dependencies(bench_operators varnodcddll)
target_compile_definitions(bench_operators PRIVATE TRELIN_VARNOD_TICKER="$<TARGET_FILE:varnodcddll>")
