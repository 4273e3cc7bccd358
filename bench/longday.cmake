# A long day of the running shell against a day without outside events: two shells
# as processes (the tests' process helper), each on its own X server, on device roots
# set up as tools/run sets them up (bench/DeviceAsRun.h).
add_dependencies(bench_longday Trelin trelin-screen trelin-device tmail Sonorel_eng Pictrove operator-libraries)
target_sources(bench_longday PRIVATE ${PROJECT_SOURCE_DIR}/tests/shell/process/ShellProcess.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/PrivateXServer.cpp)
target_link_libraries(bench_longday PRIVATE FreeImage::FreeImage X11::X11 X11::Xtst X11::Xdamage)
target_compile_definitions(bench_longday PRIVATE
  TRELIN_PROGRAM="$<TARGET_FILE:Trelin>"
  TRELIN_SCREEN_PROGRAM="$<TARGET_FILE:trelin-screen>"
  TRELIN_DEVICE_PROGRAM="$<TARGET_FILE:trelin-device>"
  TRELIN_BUILD_FOLDER="${CMAKE_BINARY_DIR}"
  TRELIN_CONTENT_SOURCE="${PROJECT_SOURCE_DIR}/content/device")
