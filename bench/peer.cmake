# The side-by-side run starts Trelin as a process (with the tests' process helper)
# and the peer (qmlscene, not linked: tools/peer/compare installs it), watches both
# windows' frames through the X server's damage reports and moves the pointer with XTEST.
add_dependencies(bench_peer Trelin trelin-device)
target_sources(bench_peer PRIVATE ${PROJECT_SOURCE_DIR}/tests/shell/process/ShellProcess.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/PrivateXServer.cpp)
target_link_libraries(bench_peer PRIVATE FreeImage::FreeImage X11::X11 X11::Xtst X11::Xdamage)
target_compile_definitions(bench_peer PRIVATE
  TRELIN_PROGRAM="$<TARGET_FILE:Trelin>"
  TRELIN_SCREEN_PROGRAM="$<TARGET_FILE:trelin-screen>"
  TRELIN_DEVICE_PROGRAM="$<TARGET_FILE:trelin-device>"
  TRELIN_CONTENT_SOURCE="${PROJECT_SOURCE_DIR}/content/device"
  TRELIN_PEER_SOURCE="${PROJECT_SOURCE_DIR}/tools/peer")
