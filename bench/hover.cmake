# Starts Trelin as a process on its own X server and takes pictures of its window.
trelin_bench_runs_shell(bench_hover)
