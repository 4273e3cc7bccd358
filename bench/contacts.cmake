# The contact store lives in the shell's library, linked before the engine.
target_link_libraries(bench_contacts PRIVATE trelinapp tavra_static)
target_compile_definitions(bench_contacts PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
