# The engine's first traces reach a handler connected before any engine call:
# that needs a process in which no other test has called the engine yet. The
# stage's pictures read back from the X server are read on a server of the test's
# own (no other program's window over them), so the process's video opens there;
# a display started ahead must be the process's first. The depth tests read what
# their window shows the same way, on a server of their own, one process for them all.
set(alone "EngineLibraryLoad.AHandlerConnectedFirstReceivesTheFirstTraces"
  "StageDepth.*"
  "StagePresent.TheWindowShowsTheFrameThroughSharedMemoryAndFollowsItsSize"
  "StagePresent.WithoutSharedMemoryTheWindowSurfaceShowsTheFrameAndSaysWhy"
  "StagePresent.ADisplayStartedAheadShowsTheFramesAsAnyOther"
  "StagePresent.APictureMadeBeforeInitializeStartsThePreparedStage")
# The stage's frames are read back through the X server.
target_link_libraries(${name} PRIVATE X11::X11)
# The largest program: run in two shares side by side.
set(shards 2)
# The thread sanitizer's build holds the stage's presentation tests only
# (tests/CMakeLists.txt): the first is the program's rest, the others alone.
if(TRELIN_SANITIZE_THREAD)
  list(FILTER alone INCLUDE REGEX "^StagePresent\\.")
  list(POP_FRONT alone)
  set(shards 1)
endif()
target_link_libraries(${name} PRIVATE PkgConfig::PNG)
