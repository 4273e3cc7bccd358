# The weather service and its HTTP client, through the shell's library, against
# servers in processes of their own: the download bench's file server and the
# build's forecast server.
target_link_libraries(bench_weather PRIVATE trelinapp PkgConfig::HTTPLIB ZLIB::ZLIB)
target_compile_definitions(bench_weather PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  TRELIN_DOWNLOAD_FILE_SERVER="$<TARGET_FILE:bench_download_file_server>"
  TRELIN_FORECAST_SERVER="$<TARGET_FILE:trelin-forecast-server>")
add_dependencies(bench_weather bench_download_file_server trelin-forecast-server)
