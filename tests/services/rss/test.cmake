# The readers load our own ticker libraries from each test's device root.
add_dependencies(${name} varnodcddll mProRssInterface coastticker)
target_compile_definitions(${name} PRIVATE
  TRELIN_VARNOD_TICKER="$<TARGET_FILE:varnodcddll>"
  TRELIN_ZEV_TICKER="$<TARGET_FILE:mProRssInterface>"
  TRELIN_COAST_TICKER="$<TARGET_FILE:coastticker>")
