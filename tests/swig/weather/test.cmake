# The weather module's tests fetch from servers of their own on loopback
# (tests/support/LoopbackHttpServer.h) on a device root made from the bundled content.
target_link_libraries(${name} PRIVATE PkgConfig::HTTPLIB ZLIB::ZLIB)
target_compile_definitions(${name} PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
