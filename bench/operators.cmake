# The operator edition's services through the shell's library; the ticker reader
# loads our own ticker library, copied into the benchmark's device root. The ticker
# in the running shell starts Trelin as a process on a device root set up as
# tools/run sets it up (bench/DeviceAsRun.h).
trelin_bench_runs_shell(bench_operators)
target_link_libraries(bench_operators PRIVATE trelinapp)
add_dependencies(bench_operators varnodcddll tmail Sonorel_eng Pictrove operator-libraries)
target_compile_definitions(bench_operators PRIVATE TRELIN_VARNOD_TICKER="$<TARGET_FILE:varnodcddll>")
