# The HTTP tests run their own servers on loopback (tests/support/LoopbackHttpServer.h).
target_link_libraries(${name} PRIVATE PkgConfig::HTTPLIB ZLIB::ZLIB)
target_compile_definitions(${name} PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(${name} trelin-device)
target_compile_definitions(${name} PRIVATE TRELIN_DEVICE_TOOL="$<TARGET_FILE:trelin-device>")
# A TLS peer of the tests gets its certificate made with OpenSSL.
find_package(OpenSSL REQUIRED)
target_link_libraries(${name} PRIVATE OpenSSL::SSL OpenSSL::Crypto)
