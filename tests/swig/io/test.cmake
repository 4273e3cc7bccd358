# The pictures the tests load are made with the image library.
target_link_libraries(${name} PRIVATE FreeImage::FreeImage)
