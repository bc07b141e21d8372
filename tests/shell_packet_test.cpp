// Shell packets through the ktb process, with the real zip and unzip: an administrator
// asks for his area, gets the packet through the outbound, sends files back in a packet
// of his own and finds them in the area; AutoPack sends a shell user his changed areas.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/command_node.h"
#include "tests/ktb_process.h"
#include "tests/support/scratch.h"
#include "tests/support/stored_msg.h"

namespace ktb::e2e {
namespace {

using testing::Dos;
using testing::ExistsRaw;
using testing::ReportBody;
using Lines = std::vector<std::string>;

// Ann's packet: "%x" of the CRC-32 of her address and name as "%-25s%-36s", upper-cased.
constexpr const char* kAnnPacket = "packets/2a7c8de4.KTS";

Lines ProgramLines(const std::string& command) {
  Lines lines;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return lines;
  std::string line;
  for (int c = std::fgetc(p); c != EOF; c = std::fgetc(p)) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  ::pclose(p);
  return lines;
}

class ShellNode : public CommandNode {
 public:
  explicit ShellNode(char autoPack = 'N') {
    s.MakeDir("outbound");
    s.MakeDir("inbound");
    s.MakeDir("packets");
    WriteRaw(s / "files/A.ZIP", std::string(300, 'a'));
    WriteRaw(s / "files/FILES.BBS", Dos({"A.ZIP      The first archive"}));
    Import({"LogLevel V", "DelMsg N", "Binkley " + s / "outbound", "FilesIn " + s / "inbound",
            "FilesOut " + s / "packets", "ShellPack zip -j -q", "ShellUnPack unzip -o -q",
            std::string("AutoPack ") + autoPack, "2:332/200,Ann Example,SECRET,150,100,N,5,100,N", "%FILES,250",
            "$FILES," + s / "files" + ",Test files,0,N"});
  }

  Lines Members() const { return ProgramLines("unzip -Z1 '" + s / kAnnPacket + "' | sort"); }
  std::string Member(const std::string& name) const {
    std::string text;
    for (const std::string& l : ProgramLines("unzip -p '" + s / kAnnPacket + "' '" + name + "'")) text += l + "\n";
    return text;
  }
  Lines LastReport() const {
    const std::vector<testing::StoredMsg> written = Written();
    return written.empty() ? Lines{} : ReportBody(written.back());
  }
};

TEST(ShellPackets, AnAdministratorsRoundTripWithTheRealZipAndUnzip) {
  ShellNode node;
  node.Command(1, "Ann Example", 200, "SECRET", {"ReqPack $FILES"});
  ASSERT_EQ(node.Run().exitCode, 0);
  EXPECT_EQ(node.LastReport(), (Lines{">ReqPack $FILES", "OK", ">>EndReport"}));
  EXPECT_EQ(node.Members(), (Lines{"F16182E9.BBS", "F16182E9.DIR", "SHINFO.KTB"}));
  EXPECT_EQ(node.Member("F16182E9.BBS"), "A.ZIP      The first archive\r\n");
  EXPECT_NE(node.Member("SHINFO.KTB").find("\r\n>2:332/200,Ann Example,150\r\n=>1,\r\n$FILES,250,Test files,"),
            std::string::npos)
      << node.Member("SHINFO.KTB");
  EXPECT_EQ(ReadRaw(node.s / "outbound/014c00c8.hlo"), "^" + node.s / kAnnPacket + "\r\n");

  // The administrator's answer: a new file and the descriptions, packed by zip.
  WriteRaw(node.s / "upload/NEW.ZIP", "sent back");
  WriteRaw(node.s / "upload/FILES.BBS", Dos({"A.ZIP      The first archive", "NEW.ZIP    Sent back by Ann"}));
  ASSERT_EQ(std::system(("cd '" + node.s / "upload" + "' && zip -q '" + node.s / "inbound/ANN.ZIP" +
                         "' NEW.ZIP FILES.BBS")
                            .c_str()),
            0);
  node.Command(2, "Ann Example", 200, "SECRET", {"Receive $FILES ANN.ZIP"});
  ASSERT_EQ(node.Run().exitCode, 0);
  EXPECT_EQ(node.LastReport(), (Lines{">Receive $FILES ANN.ZIP", "OK", ">>EndReport"}));
  EXPECT_EQ(ReadRaw(node.s / "files/NEW.ZIP"), "sent back");
  EXPECT_EQ(ReadRaw(node.s / "files/FILES.BBS"), ReadRaw(node.s / "upload/FILES.BBS"));
  EXPECT_FALSE(ExistsRaw(node.s / "inbound/ANN.ZIP"));
  EXPECT_TRUE(node.LogHas("unzip -o -q '" + node.s / "inbound/ANN.ZIP" + "' >NUL")) << node.Log();
}

TEST(ShellPackets, AReceiveNameOutsideTheInboundIsRefused) {
  ShellNode node;
  node.Command(1, "Ann Example", 200, "SECRET", {"Receive $FILES ../USERS.KTB", "Receive $FILES ;id"});
  ASSERT_EQ(node.Run().exitCode, 0);
  const Lines report = node.LastReport();
  ASSERT_EQ(report.size(), 5u);
  EXPECT_EQ(report[1], " Bad argument ../USERS.KTB !");
  EXPECT_EQ(report[3], " Can't find file: ;id !");
  EXPECT_TRUE(ExistsRaw(node.s / "USERS.KTB"));
}

// A message from the companion shell marks Ann as a shell user; AutoPack 'A' then sends
// her the administered area at the end of the run, and nothing more while it stays as it is.
TEST(ShellPackets, AutoPackAlwaysSendsAShellUserHerChangedAreas) {
  ShellNode node('A');
  node.Command(1, "Ann Example", 200, "SECRET", {"Status", "--- KtbShell 1.0"});
  ASSERT_EQ(node.Run().exitCode, 0);
  EXPECT_EQ(node.Members(), (Lines{"F16182E9.BBS", "F16182E9.DIR", "SHINFO.KTB"}));
  EXPECT_TRUE(node.LogHas("AutoPack working..."));
  EXPECT_TRUE(node.LogHas("AutoPack: user Ann Example (2:332/200) area FILES"));

  std::remove((node.s / kAnnPacket).c_str());
  ASSERT_EQ(node.Run().exitCode, 0);
  EXPECT_FALSE(ExistsRaw(node.s / kAnnPacket));

  WriteRaw(node.s / "files/B.ZIP", "changed");
  ASSERT_EQ(node.Run().exitCode, 0);
  EXPECT_TRUE(ExistsRaw(node.s / kAnnPacket));
}

// AutoPack 'D' runs on the first run of a day only; the import consumed today's.
TEST(ShellPackets, DailyAutoPackWaitsForTheNextDay) {
  ShellNode node('D');
  node.Command(1, "Ann Example", 200, "SECRET", {"Status", "--- KtbShell 1.0"});
  ASSERT_EQ(node.Run().exitCode, 0);
  EXPECT_FALSE(node.LogHas("AutoPack working..."));
  EXPECT_FALSE(ExistsRaw(node.s / kAnnPacket));
}

}  // namespace
}  // namespace ktb::e2e
