# The bootstrap's scripts post to a TLS server of their own on loopback
# (tests/support/LoopbackTlsServer.h).
find_package(OpenSSL REQUIRED)
target_link_libraries(${name} PRIVATE PkgConfig::HTTPLIB ZLIB::ZLIB OpenSSL::SSL OpenSSL::Crypto)
target_compile_definitions(${name} PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
