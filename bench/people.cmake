# Contacts and their pictures live in the shell's library, linked before the engine.
target_link_libraries(bench_people PRIVATE trelinapp tavra_static FreeImage::FreeImage PkgConfig::EGL)
target_compile_definitions(bench_people PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
