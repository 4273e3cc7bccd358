# The indexer runs as its own process, as the album starts it.
add_dependencies(${name} Pictrove)
target_compile_definitions(${name} PRIVATE TRELIN_ALBUM_INDEXER="$<TARGET_FILE:Pictrove>")
