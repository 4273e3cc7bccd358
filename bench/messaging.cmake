# The mail services live in the shell's library.
target_link_libraries(bench_messaging PRIVATE trelinapp)

# The MIME decoding's reference runs as a program of its own: GMime, a widely used C
# library, with the C library's heap as it comes, none of the project's settings.
pkg_check_modules(GMIME REQUIRED IMPORTED_TARGET gmime-3.0)
add_executable(bench_messaging_gmime_peer ${CMAKE_CURRENT_SOURCE_DIR}/messaging/GMimePeer.cpp)
target_link_libraries(bench_messaging_gmime_peer PRIVATE PkgConfig::GMIME)
# Not named bench_*: tools/check-benchmarks runs every such program as a benchmark.
set_target_properties(bench_messaging_gmime_peer PROPERTIES OUTPUT_NAME mime-gmime-peer)
add_dependencies(bench_messaging bench_messaging_gmime_peer)
target_compile_definitions(bench_messaging PRIVATE TRELIN_MIME_GMIME_PEER="$<TARGET_FILE:bench_messaging_gmime_peer>")
