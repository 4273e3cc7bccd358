# Icons are read back as pixels with the image library.
target_link_libraries(${name} PRIVATE FreeImage::FreeImage)
# The bundled content is read from a device made from the tree's content/.
target_compile_definitions(${name} PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
