# The engine's first traces reach a handler connected before any engine call:
# that needs a process in which no other test has called the engine yet.
set(alone "EngineLibraryLoad.AHandlerConnectedFirstReceivesTheFirstTraces")
# The largest program: run in two shares side by side.
set(shards 2)
