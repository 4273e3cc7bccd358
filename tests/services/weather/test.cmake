# The HTTP tests run their own servers on loopback (tests/support/LoopbackHttpServer.h).
target_link_libraries(${name} PRIVATE PkgConfig::HTTPLIB ZLIB::ZLIB)
target_compile_definitions(${name} PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(${name} trelin-device)
target_compile_definitions(${name} PRIVATE TRELIN_DEVICE_TOOL="$<TARGET_FILE:trelin-device>")
# The weather service fetches from the forecast server program itself.
add_dependencies(${name} trelin-forecast-server)
target_compile_definitions(${name} PRIVATE TRELIN_FORECAST_SERVER="$<TARGET_FILE:trelin-forecast-server>")
