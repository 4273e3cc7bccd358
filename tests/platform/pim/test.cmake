# The emulated phone's tests run on a private device root made from the bundled content.
target_compile_definitions(${name} PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_link_libraries(${name} PRIVATE SQLite::SQLite3)
# The composer stand-in sends and ends at once; its send must still arrive.
add_dependencies(${name} tmail)
target_compile_definitions(${name} PRIVATE TRELIN_COMPOSER_PROGRAM="$<TARGET_FILE:tmail>")
