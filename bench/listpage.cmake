# The shell's application object in this process, on the bundled content.
target_link_libraries(bench_listpage PRIVATE trelinapp)
target_compile_definitions(bench_listpage PRIVATE TRELIN_CONTENT_SOURCE="${PROJECT_SOURCE_DIR}/content/device")
