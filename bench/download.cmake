# The file downloader of the shell's library against curl, both from a loopback
# server of the tests' support.
target_link_libraries(bench_download PRIVATE trelinapp PkgConfig::HTTPLIB ZLIB::ZLIB)
target_compile_definitions(bench_download PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
