# The warm-up and resting tests launch the shell on a program inside a content
# folder of their own, and the program's URL is taken once per process: they run
# in processes of their own, so that the other tests read their configuration
# beside the usual program.
set(alone "LaunchWarmUpTest.*" "ApplicationRestTest.*")
