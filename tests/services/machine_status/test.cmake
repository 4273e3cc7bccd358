# The device tests drive the emulated phone from another process with trelin-device.
add_dependencies(${name} trelin-device)
target_compile_definitions(${name} PRIVATE
  TRELIN_DEVICE_TOOL="$<TARGET_FILE:trelin-device>"
  TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# The unread counts' test commits to the message store and holds the registry as other writers would, with SQLite directly.
target_link_libraries(${name} PRIVATE SQLite::SQLite3)
