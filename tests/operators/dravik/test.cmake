# The bootstrap talks to servers of its own on loopback, plain and over TLS
# (tests/support/LoopbackHttpServer.h, LoopbackTlsServer.h).
find_package(OpenSSL REQUIRED)
target_link_libraries(${name} PRIVATE PkgConfig::HTTPLIB ZLIB::ZLIB OpenSSL::SSL OpenSSL::Crypto)
target_compile_definitions(${name} PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
