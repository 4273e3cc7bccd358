# The contacts module's tests share the contact store's fixture.
add_dependencies(${name} trelin-device)
target_compile_definitions(${name} PRIVATE
  TRELIN_DEVICE_TOOL="$<TARGET_FILE:trelin-device>"
  TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# A test writes the store's tables directly.
target_link_libraries(${name} PRIVATE SQLite::SQLite3)
