# The UTF-8 conversion's reference runs as a program of its own: the C library's
# iconv, with the C library's heap as it comes, none of the project's settings.
add_executable(bench_strings_iconv_peer ${CMAKE_CURRENT_SOURCE_DIR}/strings/IconvPeer.cpp)
# Not named bench_*: tools/check-benchmarks runs every such program as a benchmark.
set_target_properties(bench_strings_iconv_peer PROPERTIES OUTPUT_NAME utf-iconv-peer)
add_dependencies(bench_strings bench_strings_iconv_peer)
target_compile_definitions(bench_strings PRIVATE TRELIN_UTF_ICONV_PEER="$<TARGET_FILE:bench_strings_iconv_peer>")
