# The home screen runs as programs: trelin-today-host with everything it links into
# the device root, and Trelin started by hand for the reference (through the tests'
# process helper, which also gives each run an X server of its own). The device root
# is set up as tools/run sets it up (bench/DeviceAsRun.h).
add_dependencies(bench_today home-screen Trelin trelin-screen trelin-device tmail Sonorel_eng Pictrove
  operator-libraries)
target_sources(bench_today PRIVATE ${PROJECT_SOURCE_DIR}/tests/shell/process/ShellProcess.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/PrivateXServer.cpp)
target_link_libraries(bench_today PRIVATE FreeImage::FreeImage X11::X11 X11::Xtst X11::Xdamage)
target_compile_definitions(bench_today PRIVATE
  TRELIN_PROGRAM="$<TARGET_FILE:Trelin>"
  TRELIN_HOST_PROGRAM="$<TARGET_FILE:trelin-today-host>"
  TRELIN_SCREEN_PROGRAM="$<TARGET_FILE:trelin-screen>"
  TRELIN_DEVICE_PROGRAM="$<TARGET_FILE:trelin-device>"
  TRELIN_BUILD_FOLDER="${CMAKE_BINARY_DIR}"
  TRELIN_CONTENT_SOURCE="${PROJECT_SOURCE_DIR}/content/device")
