# The album's tests write their own pictures (JPEG with EXIF, PNG, GIF) with the image library.
target_link_libraries(${name} PRIVATE FreeImage::FreeImage)
