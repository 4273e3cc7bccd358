# The list view's movie is written with the tests' document writer.
target_sources(bench_seqlists PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/MovieDocumentWriter.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/MovieDocumentNode.cpp)
