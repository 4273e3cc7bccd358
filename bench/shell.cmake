# The shell's benchmarks start Trelin as a process on a device root set up as
# tools/run sets it up (bench/DeviceAsRun.h), and also run its application object in
# this process.
trelin_bench_runs_shell(bench_shell)
add_dependencies(bench_shell tmail Sonorel_eng Pictrove operator-libraries)
target_link_libraries(bench_shell PRIVATE trelinapp)
