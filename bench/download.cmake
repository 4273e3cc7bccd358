# A page of the running shell downloads against curl. The file server runs as a
# process of its own (not named bench_*: tools/check-benchmarks runs every such
# program as a benchmark); the shell is started as a process on the tests' small
# content, and its page is asked through the X server.
add_executable(bench_download_file_server ${CMAKE_CURRENT_SOURCE_DIR}/download/FileServer.cpp)
set_target_properties(bench_download_file_server PROPERTIES OUTPUT_NAME download-file-server)
trelin_bench_runs_shell(bench_download)
add_dependencies(bench_download bench_download_file_server)
target_sources(bench_download PRIVATE ${PROJECT_SOURCE_DIR}/tests/shell/process/FixtureContent.cpp)
target_compile_definitions(bench_download PRIVATE
  TRELIN_DOWNLOAD_FILE_SERVER="$<TARGET_FILE:bench_download_file_server>")
