# The reader rule's table holds every reader of the tree: the music library's tag
# reader among them, and stores the test makes with SQLite directly.
target_link_libraries(${name} PRIVATE sonorel_reading SQLite::SQLite3)
# The loader's row loads a small library of the tree; the removers' rows hold the
# music service's removers too.
add_dependencies(${name} TrelinDesktop)
target_compile_definitions(${name} PRIVATE TRELIN_DESKTOP_LIBRARY="$<TARGET_FILE:TrelinDesktop>")
# The music service reaches the engine (its file names are the engine's URLs).
target_link_libraries(${name} PRIVATE trelinservices tavra_static)
# The shortened-file table cuts a library whose loaded segments span more than
# one page (an operator's), as a copy over it leaves it.
add_dependencies(${name} AmbrelDownloads)
target_compile_definitions(${name} PRIVATE TRELIN_AMBREL_DOWNLOADS_LIBRARY="$<TARGET_FILE:AmbrelDownloads>")
