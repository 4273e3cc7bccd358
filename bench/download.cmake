# A page of the running shell downloads against curl. The file server runs as a
# process of its own (not named bench_*: tools/check-benchmarks runs every such
# program as a benchmark); the shell is started with the tests' process helper on
# the tests' small content, and its page is asked through the X server.
add_executable(bench_download_file_server ${CMAKE_CURRENT_SOURCE_DIR}/download/FileServer.cpp)
set_target_properties(bench_download_file_server PROPERTIES OUTPUT_NAME download-file-server)
add_dependencies(bench_download bench_download_file_server Trelin trelin-screen trelin-device)
target_sources(bench_download PRIVATE ${PROJECT_SOURCE_DIR}/tests/shell/process/ShellProcess.cpp
  ${PROJECT_SOURCE_DIR}/tests/shell/process/FixtureContent.cpp ${PROJECT_SOURCE_DIR}/tests/support/PrivateXServer.cpp)
target_link_libraries(bench_download PRIVATE FreeImage::FreeImage X11::X11 X11::Xtst X11::Xdamage)
target_compile_definitions(bench_download PRIVATE
  TRELIN_DOWNLOAD_FILE_SERVER="$<TARGET_FILE:bench_download_file_server>"
  TRELIN_PROGRAM="$<TARGET_FILE:Trelin>"
  TRELIN_SCREEN_PROGRAM="$<TARGET_FILE:trelin-screen>"
  TRELIN_DEVICE_PROGRAM="$<TARGET_FILE:trelin-device>"
  TRELIN_CONTENT_SOURCE="${PROJECT_SOURCE_DIR}/content/device")
