# The album's tests write their own pictures (JPEG with EXIF, PNG, GIF) with the image library.
target_link_libraries(${name} PRIVATE FreeImage::FreeImage)
# The bundled photos and video are read from the source tree's content.
target_compile_definitions(${name} PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# And with libjpeg, for JPEGs of the exact structure a test needs.
target_link_libraries(${name} PRIVATE PkgConfig::JPEG)
