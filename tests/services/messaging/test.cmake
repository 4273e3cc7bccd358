# The messaging tests run on private device roots made from the bundled content;
# messages arrive from another process through trelin-device.
target_compile_definitions(${name} PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(${name} trelin-device)
target_compile_definitions(${name} PRIVATE TRELIN_DEVICE_TOOL="$<TARGET_FILE:trelin-device>")
# The large-conversation tests take minutes each under the sanitizer build: run
# in shares, each well inside the suite's 300 s an entry.
set(shards 6)
# The read marker's test holds the store's write lock as another writer would, with SQLite directly.
target_link_libraries(${name} PRIVATE SQLite::SQLite3)
