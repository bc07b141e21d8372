// binkd, a real Linux mailer, sends what AttachOrRequest queued. The test runs two binkd
// instances on 127.0.0.1 inside a network namespace of its own (the test program runs
// itself again under `unshare -n`), so nothing but loopback can ever be reached.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "outbound/attach.h"
#include "outbound/busy_flag.h"
#include "outbound/tests/outbound_fixture.h"
#include "tests/support/binkd_nodes.h"
#include "log/log.h"

namespace ktb {
namespace {

using namespace testing;

constexpr const char* kInsideVariable = "KTB_BINKD_PEER_NETNS";
constexpr const char* kTestName = "BinkdPeer.SendsACrashAttachAndKillsTheFile";

// Inside the namespace: bring up loopback, queue the file with AttachOrRequest, let binkd
// carry it from A to B.
void RunInsideNamespace() {
  const std::optional<std::string> binkd = FindProgram("binkd");
  ASSERT_TRUE(binkd);
  ScratchDir scratch;
  // Loopback must be all there is: nothing else may ever be reached from here.
  ASSERT_EQ(UpLoopbackOnly(scratch.path()), "");

  const BinkdNode a{scratch / "a", "2:5020/1", 24554};
  const BinkdNode b{scratch / "b", "2:5020/2", 24555};
  WriteBinkdConfig(a, b);
  WriteBinkdConfig(b, a);
  const std::string file = scratch / "a/files/Report.Zip";
  const std::string content = "KTB to binkd over loopback\r\n" + std::string(70000, 'k');
  WriteRaw(file, content);

  SetLogPath(scratch / "KTB.LOG");
  RunMail mail;
  mail.outboundKind = kOutboundBinkley;
  mail.outboundPath = a.Outbound();
  ParseAddress(mail.mainAddress, a.address);
  ASSERT_EQ(AttachOrRequest(mail, b.address, "Sysop", file, FIL | CRA, KFS), AttachResult::kQueued)
      << ReadRaw(scratch / "KTB.LOG");
  SetLogPath("");
  // 2:5020/2 is net 0x139c, node 0x0002; the flow line deletes the file once sent.
  const std::string flow = a.Outbound() + "/139c0002.clo";
  ASSERT_EQ(ReadRaw(flow), "^" + file + "\r\n");

  Child server({*binkd, "-s", b.Config()}, b.Console());
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(WaitForText(b.Console(), "listen on 127.0.0.1:24555", std::chrono::seconds(15)))
      << BinkdDiagnostics(a, b);

  {
    // While we hold the node's busy flag, binkd leaves the node alone.
    BusyFlag held(a.Outbound() + "/139c0002.bsy", BusyWait{});
    ASSERT_TRUE(held.held());
    EXPECT_EQ(RunCommand({*binkd, "-p", a.Config()}, a.Console(), std::chrono::seconds(60)), 0)
        << BinkdDiagnostics(a, b);
    EXPECT_EQ(ReadRaw(flow), "^" + file + "\r\n");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(b.Inbound() + "/Report.Zip"));
  }

  // Poll once: binkd finds the crash flow file, calls B, sends, and quits.
  EXPECT_EQ(RunCommand({*binkd, "-p", a.Config()}, a.Console(), std::chrono::seconds(60)), 0)
      << BinkdDiagnostics(a, b);
  server.Stop();

  EXPECT_EQ(ReadRaw(b.Inbound() + "/Report.Zip"), content) << BinkdDiagnostics(a, b);
  EXPECT_FALSE(std::filesystem::exists(file)) << "the \"^\" file was not deleted" << BinkdDiagnostics(a, b);
  EXPECT_FALSE(std::filesystem::exists(flow)) << BinkdDiagnostics(a, b);
  EXPECT_FALSE(std::filesystem::exists(a.Outbound() + "/139c0002.bsy"));
}

TEST(BinkdPeer, SendsACrashAttachAndKillsTheFile) {
  if (std::getenv(kInsideVariable) != nullptr) {
    RunInsideNamespace();
    return;
  }
  ScratchDir scratch;
  const NamespaceRun run =
      RunSelfInNetworkNamespace(kInsideVariable, kTestName, scratch.path(), std::chrono::seconds(240));
  if (!run.skipped.empty()) GTEST_SKIP() << "binkd peer test skipped: " << run.skipped;
  ASSERT_TRUE(run.exitCode.has_value()) << "timed out:\n" << run.output;
  EXPECT_EQ(*run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace ktb
