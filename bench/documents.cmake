# The movie-load benchmarks write their documents with the tests' document writer,
# the bundled page movie's binary form from its shipped XML (scripts compiled with
# the tests' helper, which reports through GoogleTest).
target_sources(bench_documents PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/MovieDocumentWriter.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/MovieDocumentNode.cpp ${PROJECT_SOURCE_DIR}/tests/support/MovieXmlReader.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/ScriptChunk.cpp)
if(NOT TARGET GTest::gtest)
  find_package(GTest REQUIRED)
endif()
target_link_libraries(bench_documents PRIVATE GTest::gtest)
target_compile_definitions(bench_documents PRIVATE TRELIN_BENCH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
