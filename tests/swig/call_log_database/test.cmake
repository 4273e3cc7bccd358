# The call-log module's tests run on a private device root made from the bundled
# content; a missed call is made from another process with trelin-device.
target_compile_definitions(${name} PRIVATE TRELIN_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(${name} trelin-device)
target_compile_definitions(${name} PRIVATE TRELIN_DEVICE_TOOL="$<TARGET_FILE:trelin-device>")
