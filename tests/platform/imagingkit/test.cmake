# The video tests write their own JPEG frames with libjpeg and compressed movie
# boxes with zlib, and read the small clips of each container the album plays
# from tests/data/video.
target_link_libraries(${name} PRIVATE PkgConfig::JPEG ZLIB::ZLIB)
target_compile_definitions(${name} PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
