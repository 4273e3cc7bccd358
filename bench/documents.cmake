# The movie-load benchmarks write their documents with the tests' document writer.
target_sources(bench_documents PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/MovieDocumentWriter.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/MovieDocumentNode.cpp)
