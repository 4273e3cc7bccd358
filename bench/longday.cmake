# A long day of the running shell against a day without outside events: two shells
# as processes, each on its own X server, on device roots set up as tools/run sets
# them up (bench/DeviceAsRun.h).
trelin_bench_runs_shell(bench_longday)
add_dependencies(bench_longday tmail Sonorel_eng Pictrove operator-libraries)
