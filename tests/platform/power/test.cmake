# The tests drive the backlight from another process with the real command.
add_dependencies(${name} trelin-device)
target_compile_definitions(${name} PRIVATE TRELIN_DEVICE_PROGRAM="$<TARGET_FILE:trelin-device>")
