// Shell packets: SHINFO.KTB line by line, packets built by the real zip and read back by
// the real unzip, packets received into their area (and hostile ones kept out of
// everything else), the purge by age, and AutoPack's choice of what changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "config/config_files.h"
#include "config/general_config.h"
#include "fileareas/settings.h"
#include "netmail/command_bodies.h"
#include "netmail/shell_packet.h"
#include "netmail/tests/robot_node.h"
#include "netmail/tests/archive_bytes.h"
#include "platform/clock.h"
#include "platform/file.h"
#include "platform/path.h"

namespace ktb::testing {
namespace {

std::time_t FixedNow() { return LocalTimeOf(2025, 5, 6, 14, 7, 30); }

// Ann's packet: "%x" of the CRC-32 of "%-25s%-36s" with her address and name, upper-cased.
constexpr const char* kAnnPacket = "2a7c8de4.KTS";

bool IsLinkOrDirectory(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

// What a program prints, one line each (the real unzip reading a packet).
std::vector<std::string> ProgramLines(const std::string& command) {
  std::vector<std::string> lines;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return lines;
  std::string line;
  for (int c = std::fgetc(p); c != EOF; c = std::fgetc(p)) {
    if (c != '\n') {
      line += static_cast<char>(c);
      continue;
    }
    lines.push_back(line);
    line.clear();
  }
  ::pclose(p);
  return lines;
}

// files/: A.ZIP (300 bytes), B.TXT (5); more/: NOTE.TXT (4); secret/ (a sysop area).
// Ann administers FILES with Clvl 200 and uses the shell.
class ShellNode : public ::testing::Test {
 protected:
  void SetUp() override {
    node.Put("files/A.ZIP", std::string(300, 'a'));
    node.Put("files/B.TXT", "hello");
    node.Put("more/NOTE.TXT", "note");
    node.MakeDir("secret");
    node.MakeDir("inbound");
    node.MakeDir("packets");
    node.MakeDir("outbound");
    node.MakeDir("work/#KTB");
    node.Areas({AreaBytes("FILES", node / "files", "Main files", 0, 'N'),
                AreaBytes("MORE", node / "more", "More files", 0, 'N'),
                AreaBytes("SECRET", node / "secret", "Sysop area", 0, 'S')});
    node.Macros({MacroBytes("UNPK", "Unpack into an area", 100, 'N', "unzip %f %W -d"),
                 MacroBytes("BIG", "Above every level", 210, 'N'),
                 MacroBytes("SYS", "Sysop macro", 0, 'S')});
    node.Put("TEXTS.KTB", RecordFile("TEXTS.KTB", 172,
                                     {TextBytes("RULES", "House rules", 0, 'N'),
                                      TextBytes("DEEP", "Too deep", 150, 'N'),
                                      TextBytes("KEYS", "Sysop keys", 0, 'S')}));
    UserBytes ann = Ann();
    ann.adm = {{"FILES", 200}};
    UserBytes bob;
    bob.address = "2:332/300";
    bob.name = "Bob Shell";
    bob.adm = {{"MORE", 100}};
    node.Users({ann, bob});
    node.Open();
    GeneralConfig& g = node.config().general().record();
    g.ShellPack = "zip -j -q";
    g.ShellUnPack = "unzip -o";
    g.FilesIn = node / "inbound";
    g.FilesOut = node / "packets";
    g.FBBSType = '>';
    g.FBBSIndent = 31;
    node.config().general().WriteRecord(0);
    node.settings.workDir = node / "work/#KTB/";
    node.settings.fileAreas.style.counter = DeriveCounterForm('Y', "[  0]");
    node.mail.outboundKind = 'B';
    node.mail.outboundPath = node / "outbound";
    SetShellState(0, 'R');
    user = StoredUser(0);
    SetClock(&FixedNow);
  }
  void TearDown() override { SetClock(nullptr); }

  void SetShellState(int record, char state) {
    UserList& users = node.config().users();
    users.ReadRecord(record);
    users.record().shellState = state;
    users.WriteRecord(record);
  }
  UserRecord StoredUser(int record) {
    node.config().users().ReadRecord(record);
    return node.config().users().record();
  }

  // One command line of Ann's message; the packet-sent flag lasts for the message.
  Lines Run(CommandBody body, const std::string& word, const std::vector<std::pair<char, std::string>>& args) {
    Line line(node.run(), user);
    line.Word(word);
    for (const auto& [type, w] : args) line.Arg(type, w, type == 'A' ? node / "files" : std::string());
    body(line.ctx());
    return line.Said();
  }
  std::vector<std::string> PacketMembers() const {
    return ProgramLines("unzip -Z1 '" + node / "packets" + "/" + kAnnPacket + "'");
  }
  std::string PacketMember(const std::string& name) const {
    const std::vector<std::string> lines =
        ProgramLines("unzip -p '" + node / "packets" + "/" + kAnnPacket + "' '" + name + "'");
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
  }

  RobotNode node;
  UserRecord user;
};

TEST_F(ShellNode, ShellInfoDescribesTheUsersRightsLineByLine) {
  const std::string text = ShellInfoText(node.config(), node.settings, user, FixedNow());
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  ASSERT_GE(lines.size(), 5u);
  // The checksum is the CRC-32 of the header text before the bar, in decimal.
  EXPECT_EQ(lines[0], "<2:332/100,06-05-2025,14:07|613003079");
  EXPECT_EQ(lines[1], ">2:332/200,Ann Example,100");
  EXPECT_EQ(lines[2], "=>31,[%3d]");
  // The administered area carries her area level; the sysop area is left out.
  EXPECT_EQ(lines[3], "$FILES,200,Main files,428519930");
  EXPECT_EQ(lines[4], "$MORE,100,More files,3645279018");
  std::map<char, std::vector<std::string>> byKind;
  for (size_t i = 5; i < lines.size(); ++i) byKind[lines[i][0]].push_back(lines[i]);
  // Commands up to the highest level written (200): none sysop-only, none above.
  const std::vector<std::string>& commands = byKind[':'];
  EXPECT_NE(std::find(commands.begin(), commands.end(), ":ReqPack,150"), commands.end());
  EXPECT_NE(std::find(commands.begin(), commands.end(), ":Edit,200"), commands.end());
  EXPECT_EQ(std::find(commands.begin(), commands.end(), ":Receive,250"), commands.end());
  EXPECT_EQ(std::find(commands.begin(), commands.end(), ":Dos,255"), commands.end());
  EXPECT_EQ(commands.size(), 24u);
  EXPECT_EQ(byKind['#'], (std::vector<std::string>{"#UNPK FW,100,Unpack into an area"}));
  EXPECT_EQ(byKind['!'], (std::vector<std::string>{"!RULES,House rules"}));
  EXPECT_EQ(lines.size(), 5 + commands.size() + 2);
}

TEST_F(ShellNode, TheCounterFormatIsWrittenAsItsPrintfForm) {
  EXPECT_EQ(CounterFormatText(DeriveCounterForm('Y', "[0]")), "[%d]");
  EXPECT_EQ(CounterFormatText(DeriveCounterForm('Y', "[0000]")), "[%04d]");
  EXPECT_EQ(CounterFormatText(DeriveCounterForm('N', "[0000]")), "");
  EXPECT_EQ(PlaceholderLetters("pkunzip %f %w %% -x %NAME"), "FW%");
  EXPECT_EQ(PacketName(user), kAnnPacket);
}

// Two ReqPack lines: one archive with both areas, SHINFO.KTB once, one attach; only the
// administered area's signature is stored.
TEST_F(ShellNode, TwoRequestsOfOneMessageMakeOneArchiveAndOneAttach) {
  node.run().packetSent = false;
  EXPECT_EQ(Run(cmd::ReqPack, "ReqPack", {{'A', "$FILES"}}), Lines{"OK"});
  EXPECT_EQ(Run(cmd::ReqPack, "ReqPack", {{'A', "$more"}}), Lines{"OK"});
  std::vector<std::string> members = PacketMembers();
  std::sort(members.begin(), members.end());
  EXPECT_EQ(members, (std::vector<std::string>{"BDC71FC8.BBS", "BDC71FC8.DIR", "F16182E9.BBS", "F16182E9.DIR",
                                               "SHINFO.KTB"}));
  EXPECT_EQ(PacketMember("SHINFO.KTB").substr(0, 39), "<2:332/100,06-05-2025,14:07|613003079\r\n");
  EXPECT_EQ(node.Get("outbound/014c00c8.hlo"), "^" + node / "packets/" + kAnnPacket + "\r\n");
  EXPECT_EQ(Entries(node / "work/#KTB"), std::vector<std::string>{});
  // FILES.BBS was made for the packet: the stored signature counts it.
  const UserRecord stored = StoredUser(0);
  EXPECT_EQ(stored.adm[0].packStamp, AreaSignature(node / "files"));
  EXPECT_NE(stored.adm[0].packStamp, 0u);
  EXPECT_EQ(Run(cmd::ReqPack, "ReqPack", {{'A', node / "files"}}), Lines{" Unknown area !"});
}

TEST_F(ShellNode, AFailingPackerIsAnsweredAndSendsNothing) {
  GeneralConfig& g = node.config().general().record();
  g.ShellPack = "false";
  node.run().packetSent = false;
  EXPECT_EQ(Run(cmd::AllPack, "AllPack", {}), Lines{" !!! DOS failure: Invalid function number"});
  EXPECT_FALSE(node.Exists("outbound/014c00c8.hlo"));
  EXPECT_EQ(StoredUser(0).adm[0].packStamp, 0u);
}

TEST_F(ShellNode, DelKtsRemovesThePacketAndAnswersOkWithoutOne) {
  node.Put(std::string("packets/") + kAnnPacket, "PK");
  EXPECT_EQ(Run(cmd::DelKTS, "DelKTS", {}), Lines{"Ok"});
  EXPECT_FALSE(node.Exists(std::string("packets/") + kAnnPacket));
  EXPECT_EQ(Run(cmd::DelKTS, "DelKTS", {}), Lines{"Ok"});
}

// A packet made by the real zip from files and their description list comes back into the
// area; the packet is gone afterwards.
TEST_F(ShellNode, AReceivedPacketIsUnpackedIntoItsAreaWithItsDescriptions) {
  node.Put("upload/NEW.ZIP", "new archive");
  node.Put("upload/FILES.BBS", Dos({"A.ZIP      First archive", "B.TXT      Greeting", "NEW.ZIP    Sent back"}));
  ASSERT_EQ(std::system(("cd '" + node / "upload" + "' && zip -q '" + node / "inbound/BACK.ZIP" +
                         "' NEW.ZIP FILES.BBS")
                            .c_str()),
            0);
  EXPECT_EQ(Run(cmd::Receive, "Receive", {{'A', "$FILES"}, {'N', "back.zip"}}), Lines{"OK"});
  EXPECT_EQ(node.Get("files/NEW.ZIP"), "new archive");
  EXPECT_EQ(node.Get("files/FILES.BBS"), node.Get("upload/FILES.BBS"));
  EXPECT_FALSE(node.Exists("inbound/BACK.ZIP"));
  EXPECT_EQ(Entries(node / "work/#KTB"), std::vector<std::string>{});
}

TEST_F(ShellNode, AFailingUnpackerKeepsThePacket) {
  node.Put("inbound/BAD.ZIP", "this is no archive");
  EXPECT_EQ(Run(cmd::Receive, "Receive", {{'A', "$FILES"}, {'N', "BAD.ZIP"}}),
            Lines{" !!! DOS failure: Invalid memory block address"});  // unzip's exit code 9
  EXPECT_TRUE(node.Exists("inbound/BAD.ZIP"));
  EXPECT_EQ(Entries(node / "work/#KTB"), std::vector<std::string>{});
  EXPECT_EQ(Run(cmd::Receive, "Receive", {{'A', "$FILES"}, {'N', "NONE.ZIP"}}),
            Lines{" Can't find file: NONE.ZIP !"});
  // Files that cannot be placed (here: the sysop named a directory that is not there).
  node.Put("inbound/GOOD.ZIP", ZipBytes({{"OK.TXT", "ok"}}));
  Line line(node.run(), user);
  line.Word("Receive").Arg('A', node / "nosuch", node / "nosuch").Arg('N', "GOOD.ZIP");
  cmd::Receive(line.ctx());
  EXPECT_EQ(line.Said(), Lines{" Can't place the files of GOOD.ZIP, kept !"});
  EXPECT_TRUE(node.Exists("inbound/GOOD.ZIP"));
  // A name that leaves FilesIn names nothing: USERS.KTB is neither unpacked nor deleted.
  EXPECT_EQ(Run(cmd::Receive, "Receive", {{'A', "$FILES"}, {'N', "../USERS.KTB"}}),
            Lines{" Can't find file: ../USERS.KTB !"});
  EXPECT_TRUE(node.Exists("USERS.KTB"));
}

// Hostile archives: whatever the unpacker makes of them, nothing lands outside the area,
// and the area receives no link, directory or name that is not one plain name.
TEST_F(ShellNode, HostileArchivesPutNothingOutsideTheArea) {
  const std::string outside = node / "ESCAPED.TXT";
  node.Put("target.txt", "keep");
  struct Case {
    const char* what;
    std::vector<ZipMember> members;
    bool unpacks;      // the unpacker reports success
    bool tar = false;  // unpacked by tar, which keeps names that unzip would change
  };
  const Case cases[] = {
      {"absolute name", {{outside, "x"}, {"OK.TXT", "ok"}}, false},
      {"parent entry", {{"../ESCAPED.TXT", "x"}, {"../../ESCAPED.TXT", "x"}, {"OK.TXT", "ok"}}, false},
      {"link to a file", {{"LINK.TXT", node / "target.txt", 0120777}, {"OK.TXT", "ok"}}, true},
      {"write through a linked directory",
       {{"LDIR", node.path(), 0120777}, {"LDIR/ESCAPED.TXT", "x"}, {"OK.TXT", "ok"}},
       false},
      {"line feed in a name", {{"EVIL\nNAME.TXT", "x"}, {"OK.TXT", "ok"}}, true},
      {"sub-directory", {{"SUB/", "", 040755}, {"SUB/DEEP.TXT", "x"}, {"OK.TXT", "ok"}}, true},
      {"hidden name", {{".profile", "x"}, {"OK.TXT", "ok"}}, true},
      {"tar: line feed in a name", {{"EVIL\nNAME.TXT", "x"}, {"OK.TXT", "ok"}}, true, true},
      {"tar: absolute name", {{outside, "x"}, {"OK.TXT", "ok"}}, true, true},
      {"tar: link to a file", {{"LINK.TXT", node / "target.txt", 0120777}, {"OK.TXT", "ok"}}, true, true},
      {"tar: write through a linked directory",
       {{"LDIR", node.path(), 0120777}, {"LDIR/ESCAPED.TXT", "x"}, {"OK.TXT", "ok"}},
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    node.Put("inbound/EVIL.ZIP", c.tar ? TarBytes(c.members) : ZipBytes(c.members));
    node.config().general().record().ShellUnPack = c.tar ? "tar -xf" : "unzip -o";
    const std::map<std::string, std::string> before = Tree(node.path());
    const Lines said = Run(cmd::Receive, "Receive", {{'A', "$FILES"}, {'N', "EVIL.ZIP"}});
    std::map<std::string, std::string> after = Tree(node.path());
    EXPECT_FALSE(ExistsRaw(outside));
    EXPECT_EQ(node.Get("target.txt"), "keep");
    for (const auto& [path, content] : after) {
      if (path.rfind("files/", 0) == 0 || path == "TEST.LOG" || path.rfind("inbound/", 0) == 0) continue;
      EXPECT_TRUE(before.count(path)) << "new outside the area: " << path;
    }
    for (const std::string& name : Entries(node / "files")) {
      EXPECT_TRUE(IsSafeComponent(name) && name[0] != '.') << name;
      EXPECT_FALSE(IsLinkOrDirectory(node / ("files/" + name))) << name;
    }
    if (c.unpacks) {
      EXPECT_EQ(said, Lines{"OK"});
      EXPECT_EQ(node.Get("files/OK.TXT"), "ok");
      EXPECT_FALSE(node.Exists("inbound/EVIL.ZIP"));
    } else {
      EXPECT_NE(said, Lines{"OK"});
      EXPECT_TRUE(node.Exists("inbound/EVIL.ZIP"));
    }
    RemoveFile(node / "files/OK.TXT");
  }
  // Dropped entries are logged, a name with a line feed on one log line.
  EXPECT_NE(node.Log().find("   !!! Receive: 'LINK.TXT' of EVIL.ZIP is no plain file, dropped !!!"),
            std::string::npos);
  EXPECT_NE(node.Log().find("NAME.TXT' of EVIL.ZIP is no plain file, dropped !!!"), std::string::npos);
  EXPECT_EQ(node.Log().find("EVIL\nNAME"), std::string::npos);
}

TEST_F(ShellNode, PacketsOlderThanFifteenDaysArePurged) {
  node.settings.today = DateStamp{0, 0, 12, 20, 3, 2025};
  node.Put("packets/old.kts", "PK");
  node.Put("packets/KEEP.KTS", "PK");
  node.Put("packets/OTHER.ZIP", "PK");
  SetMTime(node / "packets/old.kts", LocalTimeOf(2025, 3, 4, 12, 0, 0));   // 16 days
  SetMTime(node / "packets/KEEP.KTS", LocalTimeOf(2025, 3, 5, 12, 0, 0));  // 15 days
  SetMTime(node / "packets/OTHER.ZIP", LocalTimeOf(2024, 1, 1, 12, 0, 0));
  EXPECT_EQ(PurgeOldPackets(node.config(), node.settings), 1);
  EXPECT_EQ(Entries(node / "packets"), (std::vector<std::string>{"KEEP.KTS", "OTHER.ZIP"}));
  // Months count 30 days: 31 March is 16 days after 15 February by that count.
  node.settings.today = DateStamp{0, 0, 12, 31, 3, 2025};
  SetMTime(node / "packets/KEEP.KTS", LocalTimeOf(2025, 3, 15, 12, 0, 0));
  EXPECT_EQ(PurgeOldPackets(node.config(), node.settings), 1);
}

// AutoPack: a packet per shell user with the administered areas that changed, of at least
// the ReqPack level; nothing again until an area changes once more.
TEST_F(ShellNode, AutoPackSendsOnlyChangedAreasOfTheRequestLevel) {
  SetShellState(1, 'R');  // Bob administers MORE with Clvl 100, below ReqPack's 150
  AutoPack(node.run());
  EXPECT_EQ(PacketMembers(), (std::vector<std::string>{"F16182E9.BBS", "F16182E9.DIR", "SHINFO.KTB"}));
  EXPECT_FALSE(node.Exists("packets/" + PacketName(StoredUser(1))));
  EXPECT_EQ(node.Get("outbound/014c00c8.hlo"), "^" + node / "packets/" + kAnnPacket + "\r\n");
  EXPECT_NE(node.Log().find("AutoPack: user Ann Example (2:332/200) area FILES"), std::string::npos);
  const uint32_t stamp = StoredUser(0).adm[0].packStamp;
  EXPECT_EQ(stamp, AreaSignature(node / "files"));

  RemoveFile(node / "packets" + "/" + kAnnPacket);
  AutoPack(node.run());
  EXPECT_FALSE(node.Exists(std::string("packets/") + kAnnPacket));

  node.Put("files/C.ZIP", "c");
  SetShellState(0, 'N');
  AutoPack(node.run());
  EXPECT_FALSE(node.Exists(std::string("packets/") + kAnnPacket));
  SetShellState(0, 'R');
  AutoPack(node.run());
  EXPECT_TRUE(node.Exists(std::string("packets/") + kAnnPacket));
  EXPECT_NE(StoredUser(0).adm[0].packStamp, stamp);
  EXPECT_EQ(Entries(node / "work/#KTB"), std::vector<std::string>{});
}

}  // namespace
}  // namespace ktb::testing
