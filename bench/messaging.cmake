# The mail services live in the shell's library.
target_link_libraries(bench_messaging PRIVATE trelinapp)
# The MIME decoding's reference: a widely used C library decoding the same message.
pkg_check_modules(GMIME REQUIRED IMPORTED_TARGET gmime-3.0)
target_link_libraries(bench_messaging PRIVATE PkgConfig::GMIME)
