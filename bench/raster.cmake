# Both sides of the sprites comparison are programs of their own, started by
# bench_raster with the rasteriser's setting in their environment (Mesa reads it once
# a process). Not named bench_*: tools/check-benchmarks runs every such program as a
# benchmark.
add_executable(bench_raster_engine_page ${CMAKE_CURRENT_SOURCE_DIR}/raster/EnginePage.cpp)
target_link_libraries(bench_raster_engine_page PRIVATE tavra_static X11::X11)
set_target_properties(bench_raster_engine_page PROPERTIES OUTPUT_NAME raster-engine-page)
# The reference links nothing of the project: X (and its shared-memory extension),
# EGL and GL ES 1 as they come.
add_executable(bench_raster_raw_peer ${CMAKE_CURRENT_SOURCE_DIR}/raster/RawLoopPeer.cpp)
target_link_libraries(bench_raster_raw_peer PRIVATE X11::X11 X11::Xext PkgConfig::EGL PkgConfig::GLES1)
set_target_properties(bench_raster_raw_peer PROPERTIES OUTPUT_NAME raster-raw-peer)
add_dependencies(bench_raster bench_raster_engine_page bench_raster_raw_peer)
target_compile_definitions(bench_raster PRIVATE
  TRELIN_RASTER_ENGINE_PAGE="$<TARGET_FILE:bench_raster_engine_page>"
  TRELIN_RASTER_RAW_PEER="$<TARGET_FILE:bench_raster_raw_peer>")
