# The album's script tests write their own pictures with the image library.
target_link_libraries(${name} PRIVATE FreeImage::FreeImage)
