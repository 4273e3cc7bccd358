# The pictures the tests decode are made with the image library itself.
target_link_libraries(${name} PRIVATE FreeImage::FreeImage)
