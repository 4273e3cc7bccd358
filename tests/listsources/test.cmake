# The device-status generators run on a private emulated phone made from the bundled content.
target_compile_definitions(${name} PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
