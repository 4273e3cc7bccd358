# The long entries' costs: CTest starts the costliest first when it runs entries
# side by side (only their order counts). The figures are each entry's seconds at
# -j4 in runs of the suite on a machine shared with other builds (2026-12, load 6-31,
# docs/building.md): the shell's and the home screen's process tests with their
# pictures read in the test's own process, the rest from a whole first run. The
# entries not named here took less and follow in the order they are declared (after
# a first run, in the order of CTest's own timings). Pairs of an entry's name (a
# regular expression, whole) and its cost; the first that matches counts.
set(trelin_test_costs
  # The shell's process tests (tests/shell/process/test.cmake). The stillness tests
  # watch the page for seconds on end and wait out the clock's minute changes: the
  # longest entry of the run, so it starts first.
  "shell/process/StillnessTest\\." 103
  "shell/process/[0-9]+-of-[0-9]+" 60
  "shell/process/ComposeKeepsProcessTest\\." 54
  "shell/process/.*" 40
  "today/HomeScreenProcessTest\\..*" 31
  "services/messaging/.*" 24
  "services/machine_status" 23
  "platform/fs" 13
  "services/weather" 12
  "services/camera_album" 9
  "platform/window" 9
  "services/http" 8
  "tavra/lists" 8
  "platform/registry/.*" 8
  "platform/net" 8
  "today/LeavingTrelinProcessTest\\..*" 7
  "shell/pages" 7
  "platform/pim" 6
  "platform/script" 6
  "tavra/[0-9]+-of-[0-9]+" 5
)
