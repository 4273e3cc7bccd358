# The side-by-side run starts Trelin as a process and the peer (qmlscene, not
# linked: tools/peer/compare installs it), watches both windows' frames through the X
# server's damage reports and moves the pointer with XTEST.
trelin_bench_runs_shell(bench_peer)
target_compile_definitions(bench_peer PRIVATE TRELIN_PEER_SOURCE="${PROJECT_SOURCE_DIR}/tools/peer")
