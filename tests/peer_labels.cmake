# Read by CTest after the discovered end-to-end tests. A test that was not discovered (the
# program not built yet) is passed over silently.
set_tests_properties("FileEchoPeers.ATicTravelsFromNodeToNodeThroughBinkd"
                     PROPERTIES LABELS "e2e;peer;binkd" TIMEOUT 300)
