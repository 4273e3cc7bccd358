# The file downloader of the shell's library against curl. Each side and the
# server run as processes of their own (not named bench_*: tools/check-benchmarks
# runs every such program as a benchmark).
add_executable(bench_download_file_server ${CMAKE_CURRENT_SOURCE_DIR}/download/FileServer.cpp)
set_target_properties(bench_download_file_server PROPERTIES OUTPUT_NAME download-file-server)
add_executable(bench_download_with_trelin ${CMAKE_CURRENT_SOURCE_DIR}/download/TrelinDownloader.cpp)
target_link_libraries(bench_download_with_trelin PRIVATE trelinapp tavra_static)
set_target_properties(bench_download_with_trelin PROPERTIES OUTPUT_NAME download-with-trelin)
add_dependencies(bench_download bench_download_file_server bench_download_with_trelin)
target_compile_definitions(bench_download PRIVATE
  TRELIN_DOWNLOAD_FILE_SERVER="$<TARGET_FILE:bench_download_file_server>"
  TRELIN_DOWNLOAD_WITH_TRELIN="$<TARGET_FILE:bench_download_with_trelin>")
