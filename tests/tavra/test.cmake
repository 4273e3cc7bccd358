# The engine's first traces reach a handler connected before any engine call:
# that needs a process in which no other test has called the engine yet. A stage
# on a server without shared memory needs the process's video on that server.
set(alone "EngineLibraryLoad.AHandlerConnectedFirstReceivesTheFirstTraces"
  "StagePresent.WithoutSharedMemoryTheWindowSurfaceShowsTheFrameAndSaysWhy")
# The stage's frames are read back through the X server.
target_link_libraries(${name} PRIVATE X11::X11)
# The largest program: run in two shares side by side.
set(shards 2)
