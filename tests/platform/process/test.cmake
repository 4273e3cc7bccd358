# A library that loads by name from the device root (the home screen's companion), and
# trelin-device setting events from another process.
add_dependencies(${name} TrelinDesktop trelin-device)
target_compile_definitions(${name} PRIVATE
  TRELIN_DESKTOP_LIBRARY="$<TARGET_FILE:TrelinDesktop>"
  TRELIN_DEVICE_TOOL="$<TARGET_FILE:trelin-device>")
# The start's heap setting changes the process's allocator for good.
set(alone "StartHeap.LargeBlocksComeFromAHeapGrownAheadAndGivenBack" "StartHeap.AFrameBufferFreedAtTheTopStaysUntilTheTrim")
