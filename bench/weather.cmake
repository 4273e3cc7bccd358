# The weather service and its HTTP client, through the shell's library, against a
# loopback server of the tests' support.
target_link_libraries(bench_weather PRIVATE trelinapp PkgConfig::HTTPLIB ZLIB::ZLIB)
target_compile_definitions(bench_weather PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
