# The operator edition's services through the shell's library; the ticker reader
# loads our own ticker library, copied into the benchmark's device root. The ticker
# in the running shell starts Trelin as a process (with the tests' process helper) on
# a device root set up as tools/run sets it up (bench/DeviceAsRun.h).
target_link_libraries(bench_operators PRIVATE trelinapp FreeImage::FreeImage X11::X11 X11::Xtst X11::Xdamage)
add_dependencies(bench_operators varnodcddll Trelin trelin-screen trelin-device tmail Sonorel_eng Pictrove
  operator-libraries)
target_sources(bench_operators PRIVATE ${PROJECT_SOURCE_DIR}/tests/shell/process/ShellProcess.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/PrivateXServer.cpp)
target_compile_definitions(bench_operators PRIVATE TRELIN_VARNOD_TICKER="$<TARGET_FILE:varnodcddll>"
  TRELIN_PROGRAM="$<TARGET_FILE:Trelin>"
  TRELIN_SCREEN_PROGRAM="$<TARGET_FILE:trelin-screen>"
  TRELIN_DEVICE_PROGRAM="$<TARGET_FILE:trelin-device>"
  TRELIN_BUILD_FOLDER="${CMAKE_BINARY_DIR}"
  TRELIN_CONTENT_SOURCE="${PROJECT_SOURCE_DIR}/content/device")
