# The home screen runs as programs: trelin-today-host with everything it links into
# the device root, and Trelin started by hand for the reference (through the tests'
# process helper, which also gives each run an X server of its own). The device root
# is set up as tools/run sets it up (bench/DeviceAsRun.h).
trelin_bench_runs_shell(bench_today)
add_dependencies(bench_today home-screen tmail Sonorel_eng Pictrove operator-libraries)
target_compile_definitions(bench_today PRIVATE TRELIN_HOST_PROGRAM="$<TARGET_FILE:trelin-today-host>")
