# The long entries' costs: CTest starts the costliest first when it runs entries
# side by side (only their order counts). The figures are each entry's seconds at
# -j8 in one run of the whole suite on a loaded machine (2026-12, load 30-48,
# docs/building.md); the entries not named here took less and follow in the order
# they are declared (after a first run, in the order of CTest's own timings).
# Pairs of an entry's name (a regular expression, whole) and its cost; the first
# that matches counts.
set(trelin_test_costs
  # The shell's longest process tests, entries of their own (tests/shell/process/test.cmake):
  # each is one piece that cannot be shared out, so they go before the shares.
  "shell/process/[A-Za-z/]+\\." 300
  "shell/process/.*" 290
  "services/messaging/.*" 190
  "today/HomeScreenProcessTest\\..*" 85
  "platform/window" 67
  "today/LeavingTrelinProcessTest\\..*" 59
  "platform/script" 59
  "tavra/lists" 47
  "services/camera_album" 45
  "tavra/[0-9]+-of-[0-9]+" 45
  "services/machine_status" 40
  "shell/pages" 39
  "platform/registry/.*" 39
  "platform/fs" 39
  "platform/pim" 35
)
