# The album's services, and the image library to write the picture it reads.
target_link_libraries(bench_album PRIVATE trelinapp FreeImage::FreeImage)
