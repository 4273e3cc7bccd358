# The store's tests watch the statements its library connection runs.
target_link_libraries(${name} PRIVATE SQLite::SQLite3)
# The engine runs as its own process, as the shell starts it.
add_dependencies(${name} Sonorel_eng)
target_compile_definitions(${name} PRIVATE TRELIN_MUSIC_ENGINE="$<TARGET_FILE:Sonorel_eng>")
