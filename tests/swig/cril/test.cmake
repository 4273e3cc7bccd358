# The module's lookups read the identity through our radio interface library.
add_dependencies(${name} ril)
target_compile_definitions(${name} PRIVATE TRELIN_RIL_LIBRARY="$<TARGET_FILE:ril>")
