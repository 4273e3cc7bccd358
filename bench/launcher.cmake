# The launcher's and the picture loader's services, through the shell's library.
target_link_libraries(bench_launcher PRIVATE trelinapp FreeImage::FreeImage)
