# Watches wait on other processes' writes: run in two shares side by side.
set(shards 2)
# The release test reads SQLite's own count of the memory it holds.
target_link_libraries(${name} PRIVATE SQLite::SQLite3)
# A test runs the real command on a broken registry.
add_dependencies(${name} trelin-device)
target_compile_definitions(${name} PRIVATE TRELIN_DEVICE_TOOL="$<TARGET_FILE:trelin-device>")
