# Contacts are added from another process with trelin-device.
add_dependencies(${name} trelin-device)
target_compile_definitions(${name} PRIVATE
  TRELIN_DEVICE_TOOL="$<TARGET_FILE:trelin-device>"
  TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
