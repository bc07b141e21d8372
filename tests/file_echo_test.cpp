// The file echo of a run: on one node, and from node to node through a real mailer.
// Node A (2:5020/1) receives a TIC from 2:5020/3 for area X; A's ktb imports the file and
// forwards file and a new TIC to B (2:5020/2) into A's BinkleyTerm outbound; binkd
// carries both from A to B over loopback; B's ktb imports the file into its own area X
// with the description and sends it on to its link D (2:5020/4), whose TIC shows the
// route through both nodes. The mailers run inside a network namespace of the test's own
// (see binkd_nodes.h).
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/ktb_process.h"
#include "tests/support/binkd_nodes.h"
#include "tests/support/scratch.h"

namespace ktb::e2e {
namespace {

namespace fs = std::filesystem;
using testing::BinkdDiagnostics;
using testing::BinkdNode;
using testing::Dos;
using testing::Entries;
using Lines = std::vector<std::string>;

constexpr const char* kInsideVariable = "KTB_FILE_ECHO_NETNS";
constexpr const char* kTestName = "FileEchoPeers.ATicTravelsFromNodeToNodeThroughBinkd";

std::string Crc32Hex(const std::string& bytes) {
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  char text[16];
  std::snprintf(text, sizeof text, "%lX", crc);
  return text;
}

// The lines of a DOS text; every line must end in CR LF.
Lines DosLines(const std::string& text) {
  Lines out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back("<no CR LF>" + text.substr(at));
      break;
    }
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

Lines Starting(const Lines& lines, const std::string& prefix) {
  Lines out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// The single file in the directory whose name ends in the suffix ("" when not exactly one).
std::string OnlyFile(const std::string& dir, const std::string& suffix) {
  std::string found;
  int count = 0;
  for (const std::string& name : Entries(dir)) {
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      found = dir + "/" + name;
      ++count;
    }
  }
  return count == 1 ? found : std::string();
}

// One ktb node with its mailer: the ktb node directory, and binkd's directory inside it.
struct EchoPeer {
  Scratch s;
  BinkdNode binkd;

  EchoPeer(const std::string& address, int port) : binkd{s.node() + "/binkd", address, port} {}

  // The settings every node of the test has, then the node's own lines.
  void Import(const Lines& own) const {
    for (const char* d : {"out", "bad", "rel", "areas/x"}) s.MakeDir(d);
    Lines script = {"Address " + binkd.address, "FileRoute Y", "FilesIn binkd/inbound",
                    "FilesOut out", "FilesBad bad", "FilesRel rel", "Binkley binkd/outbound",
                    "CheckCRC Y", "UseLDesc Y", "TimeZone UTC", "LogLevel V"};
    script.insert(script.end(), own.begin(), own.end());
    const KtbResult r = ImportNode(s, script);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  }
  KtbResult Run() const { return RunKtb(s, {}); }
};

void RunInsideNamespace() {
  const std::optional<std::string> binkd = testing::FindProgram("binkd");
  ASSERT_TRUE(binkd);
  testing::ScratchDir scratch;
  ASSERT_EQ(testing::UpLoopbackOnly(scratch.path()), "");

  EchoPeer a("2:5020/1", 24556);
  EchoPeer b("2:5020/2", 24557);
  testing::WriteBinkdConfig(a.binkd, b.binkd);
  testing::WriteBinkdConfig(b.binkd, a.binkd);
  a.Import({"$X,areas/x,Test echo,0,N,N,0", "@2:5020/3,CPW,*", "@2:5020/2,bpw,C"});
  b.Import({"$X,areas/x,Test echo,0,N,N,0", "@2:5020/1,BPW,*", "@2:5020/4,DPW,N"});

  // What 2:5020/3 sent to A.
  const std::string content = "A file for the echo\r\n" + std::string(5000, 'x');
  a.s.MakeDir("binkd/inbound");
  testing::WriteRaw(a.binkd.Inbound() + "/HELLO.ZIP", content);
  testing::WriteRaw(a.binkd.Inbound() + "/C0000001.TIC",
                    Dos({"Area x", "File hello.zip", "Desc Hello from C", "LDesc Hello from C,",
                         "LDesc in two lines", "Size " + std::to_string(content.size()),
                         "Crc " + Crc32Hex(content), "Origin 2:5020/3", "From 2:5020/3", "Pw cpw",
                         "Path 2:5020/3 788227200 Mon Dec 12 00:00:00 1994 UTC", "Seenby 2:5020/3",
                         "Seenby 2:5020/1", "Magic kept along the way"}));

  // A imports and forwards to B, crash.
  KtbResult r = a.Run();
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  ASSERT_EQ(testing::ReadRaw(a.s / "areas/x/HELLO.ZIP"), content) << Log(a.s);
  // 2:5020/2 is net 0x139c, node 0x0002.
  const Lines flow = DosLines(testing::ReadRaw(a.binkd.Outbound() + "/139c0002.clo"));
  ASSERT_EQ(flow.size(), 2u) << Log(a.s);
  EXPECT_EQ(flow[0], a.s.node() + "/areas/x/HELLO.ZIP");
  ASSERT_EQ(flow[1].rfind("^" + a.s.node() + "/out/KTB", 0), 0u) << flow[1];
  const std::string aTic = flow[1].substr(1);

  testing::Child server({*binkd, "-s", b.binkd.Config()}, b.binkd.Console());
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(testing::WaitForText(b.binkd.Console(), "listen on 127.0.0.1:24557", std::chrono::seconds(15)))
      << BinkdDiagnostics(a.binkd, b.binkd);
  EXPECT_EQ(testing::RunCommand({*binkd, "-p", a.binkd.Config()}, a.binkd.Console(), std::chrono::seconds(60)), 0)
      << BinkdDiagnostics(a.binkd, b.binkd);
  server.Stop();

  // binkd delivered both and deleted the sent TIC ("^"); the area's file stays at A.
  EXPECT_EQ(testing::ReadRaw(b.binkd.Inbound() + "/HELLO.ZIP"), content) << BinkdDiagnostics(a.binkd, b.binkd);
  const std::string bInboundTic = OnlyFile(b.binkd.Inbound(), ".TIC");
  ASSERT_FALSE(bInboundTic.empty()) << BinkdDiagnostics(a.binkd, b.binkd);
  EXPECT_FALSE(fs::exists(aTic));
  EXPECT_FALSE(fs::exists(a.binkd.Outbound() + "/139c0002.clo"));
  EXPECT_TRUE(fs::exists(a.s / "areas/x/HELLO.ZIP"));
  const Lines sent = DosLines(testing::ReadRaw(bInboundTic));
  EXPECT_EQ(Starting(sent, "From "), (Lines{"From 2:5020/1"}));
  EXPECT_EQ(Starting(sent, "Pw "), (Lines{"Pw BPW"}));
  EXPECT_EQ(Starting(sent, "Seenby "), (Lines{"Seenby 2:5020/1", "Seenby 2:5020/2", "Seenby 2:5020/3"}));

  // B imports into its area X and sends on to D.
  r = b.Run();
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(testing::ReadRaw(b.s / "areas/x/HELLO.ZIP"), content) << Log(b.s);
  EXPECT_EQ(testing::ReadRaw(b.s / "areas/x/FILES.BBS"), Dos({"HELLO.ZIP     Hello from C,", " >in two lines"}));
  EXPECT_TRUE(Entries(b.binkd.Inbound()).empty()) << Log(b.s);
  EXPECT_TRUE(LogHas(b.s, "FileRouter: importing file 'HELLO.ZIP' in area 'X'..."));
  const Lines toD = DosLines(testing::ReadRaw(b.binkd.Outbound() + "/139c0004.flo"));
  ASSERT_EQ(toD.size(), 2u) << Log(b.s);
  EXPECT_EQ(toD[0], b.s.node() + "/areas/x/HELLO.ZIP");
  const Lines dTic = DosLines(testing::ReadRaw(toD[1].substr(1)));
  const Lines paths = Starting(dTic, "Path ");
  ASSERT_EQ(paths.size(), 3u) << testing::ReadRaw(toD[1].substr(1));
  EXPECT_EQ(paths[0], "Path 2:5020/3 788227200 Mon Dec 12 00:00:00 1994 UTC");
  EXPECT_EQ(paths[1].rfind("Path 2:5020/1 ", 0), 0u);
  EXPECT_EQ(paths[2].rfind("Path 2:5020/2 ", 0), 0u);
  EXPECT_EQ(paths[2].substr(paths[2].size() - 4), " UTC");
  EXPECT_EQ(Starting(dTic, "Seenby "),
            (Lines{"Seenby 2:5020/1", "Seenby 2:5020/2", "Seenby 2:5020/3", "Seenby 2:5020/4"}));
  EXPECT_EQ(Starting(dTic, "From "), (Lines{"From 2:5020/2"}));
  EXPECT_EQ(Starting(dTic, "Origin "), (Lines{"Origin 2:5020/3"}));
  EXPECT_EQ(Starting(dTic, "Pw "), (Lines{"Pw DPW"}));
  EXPECT_EQ(Starting(dTic, "LDesc "), (Lines{"LDesc Hello from C,", "LDesc in two lines"}));
  EXPECT_EQ(dTic.back(), "Magic kept along the way");
}

// One node without a mailer: the run purges old outgoing TICs and routes the inbound ones
// only when FileRoute is Y.
TEST(FileEchoRun, PurgeAndRouterRunWhenFileRouteIsY) {
  for (const char fileRoute : {'N', 'Y'}) {
    EchoPeer a("2:5020/1", 0);
    a.Import({"$X,areas/x,Test echo,0,N,I,0", "@2:5020/3,CPW,*", "RouteDays 10",
              std::string("FileRoute ") + fileRoute});
    a.s.MakeDir("binkd/inbound");
    testing::WriteRaw(a.s / "out/KTBOLD01.TIC", "Area X\r\n");
    testing::SetMTime(a.s / "out/KTBOLD01.TIC", std::time(nullptr) - 40 * 24 * 3600);
    testing::WriteRaw(a.binkd.Inbound() + "/HELLO.ZIP", "hello");
    testing::WriteRaw(a.binkd.Inbound() + "/C0000001.TIC",
                      Dos({"Area X", "File HELLO.ZIP", "Desc Hello", "From 2:5020/3", "Pw CPW",
                           "Crc " + Crc32Hex("hello")}));
    const KtbResult r = a.Run();
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const bool on = fileRoute == 'Y';
    EXPECT_EQ(LogHas(a.s, "FileRouter: deleted 1 old .TIC files !"), on) << Log(a.s);
    EXPECT_EQ(fs::exists(a.s / "out/KTBOLD01.TIC"), !on);
    EXPECT_EQ(fs::exists(a.s / "areas/x/HELLO.ZIP"), on);
    EXPECT_EQ(Entries(a.binkd.Inbound()).size(), on ? 0u : 2u);
  }
}

TEST(FileEchoPeers, ATicTravelsFromNodeToNodeThroughBinkd) {
  if (std::getenv(kInsideVariable) != nullptr) {
    RunInsideNamespace();
    return;
  }
  testing::ScratchDir scratch;
  const testing::NamespaceRun run =
      testing::RunSelfInNetworkNamespace(kInsideVariable, kTestName, scratch.path(), std::chrono::seconds(240));
  if (!run.skipped.empty()) GTEST_SKIP() << "file echo peer test skipped: " << run.skipped;
  ASSERT_TRUE(run.exitCode.has_value()) << "timed out:\n" << run.output;
  EXPECT_EQ(*run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace ktb::e2e
