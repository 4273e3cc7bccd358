# The engine runs as its own process, as the shell starts it.
add_dependencies(${name} Sonorel_eng)
target_compile_definitions(${name} PRIVATE TRELIN_MUSIC_ENGINE="$<TARGET_FILE:Sonorel_eng>")
# The engine's check of a song file before its tags are read, tested on its own.
target_link_libraries(${name} PRIVATE sonorel_reading)
