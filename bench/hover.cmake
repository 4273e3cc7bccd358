# Starts Trelin as a process (with the tests' process helper) on its own X server
# and takes pictures of its window through Xlib.
add_dependencies(bench_hover Trelin trelin-screen trelin-device)
target_sources(bench_hover PRIVATE ${PROJECT_SOURCE_DIR}/tests/shell/process/ShellProcess.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/PrivateXServer.cpp)
target_link_libraries(bench_hover PRIVATE FreeImage::FreeImage X11::X11 X11::Xtst X11::Xdamage)
target_compile_definitions(bench_hover PRIVATE
  TRELIN_PROGRAM="$<TARGET_FILE:Trelin>"
  TRELIN_SCREEN_PROGRAM="$<TARGET_FILE:trelin-screen>"
  TRELIN_DEVICE_PROGRAM="$<TARGET_FILE:trelin-device>"
  TRELIN_CONTENT_SOURCE="${PROJECT_SOURCE_DIR}/content/device")
