# The logo service reads the identity through our radio interface library, copied
# into each test's device root.
add_dependencies(${name} ril)
target_compile_definitions(${name} PRIVATE TRELIN_RIL_LIBRARY="$<TARGET_FILE:ril>")
# The SIM is changed from outside, as a user does, with trelin-device.
add_dependencies(${name} trelin-device)
target_compile_definitions(${name} PRIVATE TRELIN_DEVICE_TOOL="$<TARGET_FILE:trelin-device>")
