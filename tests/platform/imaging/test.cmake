# The pictures the tests decode are made with the image library itself.
target_link_libraries(${name} PRIVATE FreeImage::FreeImage)
# And with libjpeg, for JPEGs of the exact structure a test needs.
target_link_libraries(${name} PRIVATE PkgConfig::JPEG)
