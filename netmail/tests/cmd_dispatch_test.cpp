// The information and search commands as the interpreter reaches them: registered at their
// table positions, and fed with the arguments its checks decode (dates by the century
// rule, area paths that stay inside their area).
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "config/commands.h"
#include "config/config_files.h"
#include "netmail/command_bodies.h"
#include "netmail/area_access.h"
#include "netmail/argument_checks.h"
#include "netmail/interpreter.h"
#include "netmail/tests/cmd_node.h"

namespace ktb {
namespace {

using testing::AreaBytes;
using testing::CmdNode;
using testing::Lines;
using testing::RecordFile;

// Each listed position must give exactly that function. Positions not in this list belong to
// commands that are not tested here.
TEST(InformationCommands, EveryBodyIsRegisteredAtItsTablePosition) {
  const struct {
    int position;
    CommandBody body;
  } bodies[] = {
      {2, cmd::Status}, {3, cmd::KTB},    {4, cmd::Areas},   {5, cmd::Dir},      {6, cmd::Type},
      {7, cmd::BType},  {8, cmd::Texts},  {9, cmd::Macros},  {10, cmd::Cmds},    {24, cmd::Files},
      {25, cmd::Search}, {36, cmd::New},  {37, cmd::GNew},   {38, cmd::SSearch}, {45, cmd::Crc},
  };
  for (const auto& b : bodies) {
    ASSERT_NE(b.body, nullptr) << b.position;
    EXPECT_EQ(CommandBodyAt(b.position), b.body) << BuiltinCommands()[b.position].name;
  }
}

// Execute does what ExecuteChecked does, except that it finds the position in the built-in table
// and sets no argument text or data block. These commands never read those fields. The body of
// each line must return false.
class CheckedLines : public ::testing::Test {
 protected:
  void SetUp() override {
    node_.Put("AREAS.KTB", RecordFile("AREAS.KTB", 2936, {AreaBytes("FILES", "files", "Main file area", 0, 'N')}));
    testing::PutFilesArea(node_);
    node_.Open();
    user_ = testing::MakeUser("Checked User", "2:332/40", 'N', 150, 10, 10);
  }

  // The line's checks, then its body; a refused line gives its refusal text.
  Lines Execute(std::string_view text) {
    std::vector<std::string> words = SplitWords(text);
    const int position = FindBuiltinCommand(words[0]);
    EXPECT_GE(position, 0) << text;
    const CommandRecord& entry = node_.config().commands().entry(position);
    CheckResult checked = CheckCommandLine(entry, user_, words, node_.config().areas(), 2);
    if (checked.refusal != Refusal::kNone) return {RefusalText(checked)};
    testing::Line line(node_.run(), user_);
    line.ctx().position = position;
    line.ctx().entry = &entry;
    line.ctx().words = words;
    line.ctx().args = checked.args;
    EXPECT_FALSE(CommandBodyAt(position)(line.ctx())) << text;
    return line.Said();
  }

  CmdNode node_;
  UserRecord user_;
};

// The dates select files dated on or after them. 01-01-24 keeps only PKZ (15-01-2024), and
// 01.05.23 shows that '.' is also a separator and adds FILE1 (06-05-2023). 79 means 2079, so
// nothing is listed, and 80 means 1980, so all three are.
TEST_F(CheckedLines, NewDatesFollowTheCenturyRule) {
  const std::string pkz = "PKZ.ZIP            99 15-01-2024 PKZip for DOS";
  const std::string file1 = "FILE1.ZIP        1234 06-05-2023 First archive";
  const std::string readme = "README.TXT          9 31-12-2022 Read this first";
  const struct {
    const char* line;
    Lines want;
  } cases[] = {
      {"New $FILES 01-01-24", {pkz}},
      {"New $FILES 01/01/24", {pkz}},
      {"New $files 01.05.23", {file1, pkz}},
      {"New $FILES 01-01-79", {}},
      {"New $FILES 01-01-80", {file1, pkz, readme}},
      {"New $FILES 01-01-2000", {" Bad data format, use DD-MM-AA !"}},
      {"New $FILES 32-01-24", {" Bad data format, use DD-MM-AA !"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Execute(c.line), c.want) << c.line;
}

// Names are found in any case (readme.txt, pkz.zip). A plain path from a non-sysop is refused as
// illegal before its file is ever read.
TEST_F(CheckedLines, AreaArgumentsStayInsideTheArea) {
  const struct {
    const char* line;
    Lines want;
  } cases[] = {
      {"Dir $FILES\\*.ZIP",
       {"FILE1.ZIP           1234 06-05-2023 12:34.56", "PKZ.ZIP               99 15-01-2024 08:00.00"}},
      {"Type $FILES\\readme.txt", {"Read me"}},
      {"Crc $FILES\\pkz.zip", {"PKZ.ZIP       -> 3182917990"}},
      {"Type $FILES\\..", {" Bad argument $FILES\\.. !"}},
      {"Dir $FILES\\../*.*", {" Bad argument $FILES\\../*.* !"}},
      {"Files $FILES\\..\\X", {" Bad argument $FILES\\..\\X !"}},
      {"Crc /etc/passwd", {" Illegal argument /etc/passwd !"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Execute(c.line), c.want) << c.line;
}

// A symbolic link inside an area that leads out of it is refused like "..": nothing is
// listed, checksummed or created through it. Links that stay inside, and an area whose
// own directory is a link, keep working.
TEST_F(CheckedLines, LinksThatLeaveTheAreaAreRefused) {
  // The links cover four cases: a directory leading out, a file leading out, a link to nothing,
  // and a relative link to a file in the same area. Only the last may be followed.
  const std::string outside = node_.MakeDir("outside");
  node_.Put("outside/SECRET.TXT", "secret\r\n");
  ASSERT_EQ(symlink(outside.c_str(), (node_ / "files/OUT").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/SECRET.TXT").c_str(), (node_ / "files/leak.txt").c_str()), 0);
  ASSERT_EQ(symlink("/nonexistent/ktb", (node_ / "files/DANGLING").c_str()), 0);
  ASSERT_EQ(symlink("README.TXT", (node_ / "files/SAME.TXT").c_str()), 0);
  const struct {
    const char* line;
    Lines want;
  } cases[] = {
      {"Files $FILES\\OUT", {" Bad argument $FILES\\OUT !"}},
      {"Files $FILES\\out", {" Bad argument $FILES\\out !"}},  // found in any case
      {"Dir $FILES\\OUT", {" Bad argument $FILES\\OUT !"}},
      {"Crc $FILES\\OUT", {" Bad argument $FILES\\OUT !"}},
      {"Type $FILES\\LEAK.TXT", {" Bad argument $FILES\\LEAK.TXT !"}},
      {"Type $FILES\\DANGLING", {" Bad argument $FILES\\DANGLING !"}},
      {"Type $FILES\\same.txt", {"Read me"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Execute(c.line), c.want) << c.line;
  // Shows that the refused Files line created no description list in the outside directory.
  EXPECT_FALSE(node_.Exists("outside/FILES.BBS"));
}

// The area record names the link itself, and the check must still treat files under it as inside
// the area.
TEST(AreaBehindALink, KeepsWorking) {
  CmdNode node;
  testing::PutFilesArea(node);
  ASSERT_EQ(symlink((node / "files").c_str(), (node / "linked").c_str()), 0);
  node.Put("AREAS.KTB", RecordFile("AREAS.KTB", 2936, {AreaBytes("FILES", "linked", "Main file area", 0, 'N')}));
  node.Open();
  UserRecord user = testing::MakeUser("Checked User", "2:332/40", 'N', 150, 10, 10);
  std::vector<std::string> words = SplitWords("Type $FILES\\README.TXT");
  const int position = FindBuiltinCommand(words[0]);
  const CommandRecord& entry = node.config().commands().entry(position);
  CheckResult checked = CheckCommandLine(entry, user, words, node.config().areas(), 2);
  EXPECT_EQ(checked.refusal, Refusal::kNone);
}

// Listings and searches read a description list; one that does not exist is read as
// empty and is not created.
TEST_F(CheckedLines, ListingsCreateNoDescriptionList) {
  // The subdirectory has a file but no description list, and each line's output is ignored; only
  // the absence of FILES.BBS afterwards is checked.
  const std::string bare = node_.MakeDir("files/SUB");
  node_.Put("files/SUB/NEW.ZIP", "new");
  for (const char* line : {"Files $FILES\\SUB", "New $FILES\\SUB 01-01-80", "Search NEW.ZIP"}) {
    Execute(line);
    EXPECT_FALSE(node_.Exists("files/SUB/FILES.BBS")) << line;
  }
}

}  // namespace
}  // namespace ktb
