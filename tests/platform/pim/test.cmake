# The emulated phone's tests run on a private device root made from the bundled content.
target_compile_definitions(${name} PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(${name} PRIVATE SQLite::SQLite3)
