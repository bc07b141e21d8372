# Read by CTest after the discovered tests of ktb_outbound_tests. A test that was not
# discovered (the program not built yet) is passed over silently.
set_tests_properties("BinkdPeer.SendsACrashAttachAndKillsTheFile"
                     PROPERTIES LABELS "ktb_outbound;peer;binkd" TIMEOUT 300)
