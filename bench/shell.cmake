# The shell's benchmarks start Trelin as a process (with the tests' process helper)
# on a device root set up as tools/run sets it up (bench/DeviceAsRun.h), and also run
# its application object in this process.
add_dependencies(bench_shell Trelin trelin-screen trelin-device tmail Sonorel_eng Pictrove operator-libraries)
target_sources(bench_shell PRIVATE ${PROJECT_SOURCE_DIR}/tests/shell/process/ShellProcess.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/PrivateXServer.cpp)
target_link_libraries(bench_shell PRIVATE trelinapp FreeImage::FreeImage X11::X11 X11::Xtst X11::Xdamage)
target_compile_definitions(bench_shell PRIVATE
  TRELIN_PROGRAM="$<TARGET_FILE:Trelin>"
  TRELIN_SCREEN_PROGRAM="$<TARGET_FILE:trelin-screen>"
  TRELIN_DEVICE_PROGRAM="$<TARGET_FILE:trelin-device>"
  TRELIN_BUILD_FOLDER="${CMAKE_BINARY_DIR}"
  TRELIN_CONTENT_SOURCE="${PROJECT_SOURCE_DIR}/content/device")
