# The module's readers load our own ticker libraries from each test's device root.
add_dependencies(${name} varnodcddll)
target_compile_definitions(${name} PRIVATE TRELIN_VARNOD_TICKER="$<TARGET_FILE:varnodcddll>")
