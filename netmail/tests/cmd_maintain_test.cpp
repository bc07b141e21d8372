// File maintenance by netmail: which operation each command calls with which mode, what
// happens to the files and to both description lists, the answers and refusals, and the
// mends (a move onto itself, a failed upload, Edit through a temporary file).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <string>

#include "config/general_config.h"
#include "fileareas/descriptions.h"
#include "netmail/command_bodies.h"
#include "netmail/tests/checked_line.h"
#include "netmail/tests/cmd_node.h"
#include "platform/clock.h"
#include "platform/dir.h"
#include "platform/dostime.h"

namespace ktb::testing {
namespace {

// Two areas: FILES ("files", as PutFilesArea makes it) and OTHER ("other", with an empty
// FILES.BBS); an inbound directory; an area administrator of level 250.
class MaintNode {
 public:
  MaintNode() {
    node.Put("AREAS.KTB", RecordFile("AREAS.KTB", 2936,
                                     {AreaBytes("FILES", "files", "Main files", 0, 'N'),
                                      AreaBytes("OTHER", "other", "Other files", 0, 'N')}));
    PutFilesArea(node);
    node.Put("other/FILES.BBS", "");
    node.MakeDir("inbound");
    node.Open();
    node.config().general().record().FilesIn = "inbound\\";
    user = MakeUser("Ada Admin", "2:332/50", 'N', 250, 100, 10);
  }

  Lines Run(std::string_view line, const std::string& block = {}) { return ExecuteChecked(node, user, line, block); }
  std::string Answer(std::string_view line) {
    const Lines said = Run(line);
    return said.empty() ? std::string() : said.back();
  }

  // The first description line of the file in the area's list; "-" when it has no entry.
  std::string Description(const std::string& area, const std::string& name) const {
    DescriptionList list;
    EXPECT_EQ(list.ReadDescriptions(node / (area + "/FILES.BBS"), DescriptionStyle{}), 1);
    const DescriptionEntry* e = list.FindEntry(name);
    return e == nullptr ? "-" : GetDescriptionLine(*e, 0);
  }
  bool Has(const std::string& rel) const { return node.Exists(rel); }

  CmdNode node;
  UserRecord user;
};

TEST(FileMaintenance, EveryBodyIsRegisteredAtItsTablePosition) {
  const struct {
    int position;
    CommandBody body;
  } bodies[] = {
      {0, cmd::Config},   {1, cmd::ConfigDel}, {11, cmd::Copy},     {12, cmd::FCopy},  {13, cmd::Move},
      {14, cmd::FMove},   {15, cmd::Del},      {16, cmd::FDel},     {17, cmd::DCopy},  {18, cmd::DMove},
      {19, cmd::DDel},    {20, cmd::Ren},      {21, cmd::FRen},     {22, cmd::DRen},   {23, cmd::Describe},
      {26, cmd::Edit},    {39, cmd::FRoute},    {27, cmd::Append},   {46, cmd::Export},   {47, cmd::Compress}, {48, cmd::Link},
      {49, cmd::UnLink},  {51, cmd::Touch},    {52, cmd::LinkList}, {53, cmd::UpLoad},
  };
  for (const auto& b : bodies) EXPECT_EQ(CommandBodyAt(b.position), b.body) << BuiltinCommands()[b.position].name;
}

// FRoute hatches a file of an area; a sysop's plain path names no area, a directory is no file.
TEST(FileMaintenance, FRouteHatchesOnlyAFileOfAnArea) {
  MaintNode n;
  n.user = MakeUser("Sam Sysop", "2:332/1", 'S', 255, 255, 10);
  AreaList& areas = n.node.config().areas();
  ASSERT_GE(areas.FindByLookup1(std::string_view("FILES")), 0);
  areas.record().noDupe = 'N';  // dupes by name: the hatch leaves its record
  ASSERT_GE(areas.WriteRecord(areas.current()), 0);
  EXPECT_EQ(n.Answer("FRoute " + n.node.path() + "/files/FILE1.ZIP"), " Unknown area !");
  EXPECT_EQ(n.Answer("FRoute $FILES\\SUB"), " File not found !");
  EXPECT_EQ(n.Answer("FRoute $FILES\\FILE1.ZIP"), "OK");
  // The hatched file is recorded against dupes under the area's tag.
  EXPECT_EQ(ListDirectory(n.node.path(), "*.KTD").size(), 1u);
}

// Where the file and its description are after each command: in FILES, in OTHER.
TEST(FileMaintenance, ModesMoveFilesAndTheirDescriptions) {
  const struct {
    const char* line;
    const char* answer;
    bool fileStays, fileArrives;
    const char* descriptionStays;
    const char* descriptionArrives;
  } cases[] = {
      {"Copy $FILES\\FILE1.ZIP $OTHER", " Copied: 1 !", true, true, "First archive", "-"},
      {"FCopy $FILES\\FILE1.ZIP $OTHER", " Copied: 1 !", true, true, "First archive", "First archive"},
      {"Move $FILES\\FILE1.ZIP $OTHER", " Copied: 1 !", false, true, "First archive", "-"},
      {"FMove $FILES\\FILE1.ZIP $OTHER", " Copied: 1 !", false, true, "-", "First archive"},
      {"Del $FILES\\FILE1.ZIP", " Deleted: 1 !", false, false, "First archive", "-"},
      {"FDel $FILES\\FILE1.ZIP", " Deleted: 1 !", false, false, "-", "-"},
      {"DCopy $FILES\\FILE1.ZIP $OTHER", "OK", true, false, "First archive", "First archive"},
      {"DMove $FILES\\FILE1.ZIP $OTHER\\FILE1.ZIP", "OK", true, false, "-", "First archive"},
      {"DDel $FILES\\FILE1.ZIP", "OK", true, false, "-", "-"},
  };
  for (const auto& c : cases) {
    MaintNode n;
    EXPECT_EQ(n.Answer(c.line), c.answer) << c.line;
    EXPECT_EQ(n.Has("files/FILE1.ZIP"), c.fileStays) << c.line;
    EXPECT_EQ(n.Has("other/FILE1.ZIP"), c.fileArrives) << c.line;
    EXPECT_EQ(n.Description("files", "FILE1.ZIP"), c.descriptionStays) << c.line;
    EXPECT_EQ(n.Description("other", "FILE1.ZIP"), c.descriptionArrives) << c.line;
  }
}

TEST(FileMaintenance, RenamesTheFileTheEntryOrBoth) {
  const struct {
    const char* line;
    bool oldFile, newFile;
    const char* oldEntry;
    const char* newEntry;
  } cases[] = {
      {"Ren $FILES\\FILE1.ZIP NEW.ZIP", false, true, "First archive", "-"},
      {"FRen $FILES\\FILE1.ZIP NEW.ZIP", false, true, "-", "First archive"},
      {"DRen $FILES\\FILE1.ZIP NEW.ZIP", true, false, "-", "First archive"},
  };
  for (const auto& c : cases) {
    MaintNode n;
    EXPECT_EQ(n.Answer(c.line), "OK") << c.line;
    EXPECT_EQ(n.Has("files/FILE1.ZIP"), c.oldFile) << c.line;
    EXPECT_EQ(n.Has("files/NEW.ZIP"), c.newFile) << c.line;
    EXPECT_EQ(n.Description("files", "FILE1.ZIP"), c.oldEntry) << c.line;
    EXPECT_EQ(n.Description("files", "NEW.ZIP"), c.newEntry) << c.line;
  }
}

TEST(FileMaintenance, FailuresAnswerWithTheOperationsLine) {
  const struct {
    const char* line;
    const char* answer;
  } cases[] = {
      {"Copy $FILES\\*.ZIP $OTHER\\ONE.ZIP", " Many files to single file: error !"},
      {"Move $FILES\\*.ARJ $OTHER", " Copied: 0 !"},
      {"Del $FILES\\*.ARJ", " File not found !"},
      {"Ren $FILES\\FILE1.ZIP readme.txt", " File arleady exist !"},
      {"DDel $FILES\\NONE.ZIP", " Can't find description !"},
      {"Describe $FILES\\NONE.ZIP Nothing", " File not found !"},
      {"Ren $FILES\\FILE1.ZIP *.ZIP", " WildCards not allowed in *.ZIP !"},
      // Names from a netmail stay inside their area.
      {"Ren $FILES\\FILE1.ZIP ../X.ZIP", " Bad argument ../X.ZIP !"},
      {"Del $FILES\\..", " Bad argument $FILES\\.. !"},
      {"Copy $FILES\\FILE1.ZIP $OTHER\\..", " Bad argument $OTHER\\.. !"},
      {"Move $FILES\\FILE1.ZIP /tmp", " Illegal argument /tmp !"},
  };
  for (const auto& c : cases) {
    MaintNode n;
    n.node.MakeDir("other/SUB");
    EXPECT_EQ(n.Answer(c.line), c.answer) << c.line;
  }
}

// A move onto the file itself (the same name, a case variant, a second area on the same
// directory) keeps the file and its description.
TEST(FileMaintenance, AMoveOntoItselfLosesNothing) {
  const char* lines[] = {
      "Move $FILES\\FILE1.ZIP $FILES",
      "FMove $FILES\\FILE1.ZIP $FILES\\file1.zip",
      "FMove $FILES\\FILE1.ZIP $SAME",
      "Move $FILES\\*.* $SAME",
  };
  for (const char* line : lines) {
    MaintNode n;
    AreaList& areas = n.node.config().areas();
    areas.SetDefaults();
    ASSERT_EQ(areas.ParseAreaLine("$SAME,files,The same directory,0,N"), 0);
    ASSERT_GE(areas.AddRecord(), 0);
    const std::map<std::string, std::string> before = Tree(n.node / "files");
    EXPECT_EQ(n.Answer(line), " Copied: 0 !") << line;
    EXPECT_EQ(Tree(n.node / "files"), before) << line;
  }
}

TEST(FileMaintenance, DescribeReplacesTheTextAfterTheFirstArgument) {
  MaintNode n;
  EXPECT_EQ(n.Answer("Describe $FILES\\pkz.zip  Two  blanks kept"), "OK");
  EXPECT_EQ(n.Description("files", "PKZ.ZIP"), "Two  blanks kept");
  EXPECT_EQ(n.Answer("Describe $FILES\\SUB.TXT Nothing"), " File not found !");
}

TEST(FileMaintenance, RightsComeFromTheAreasAdministered) {
  MaintNode n;
  UserRecord admin = MakeUser("Area Admin", "2:332/51", 'N', 100, 100, 10);
  admin.adm[0].tag = "FILES";
  admin.adm[0].clvl = 250;
  admin.admCount = 1;
  // Level 250 in FILES only: OTHER earns the user's own 100.
  EXPECT_EQ(ExecuteChecked(n.node, admin, "Copy $FILES\\FILE1.ZIP $OTHER"), Lines{" Unknown command !"});
  EXPECT_EQ(ExecuteChecked(n.node, admin, "Copy $FILES\\FILE1.ZIP $FILES\\COPY.ZIP").back(), " Copied: 1 !");
  UserRecord kindly = MakeUser("Kindly Guest", "2:332/52", 'P', 255, 255, 10);
  EXPECT_EQ(ExecuteChecked(n.node, kindly, "Del $FILES\\FILE1.ZIP"), Lines{" Unknown command !"});
  EXPECT_TRUE(n.Has("files/FILE1.ZIP"));
}

TEST(FileMaintenance, EditAndAppendWriteDosLines) {
  const struct {
    const char* line;
    std::string before;  // "" : no file
    std::string block;
    std::string after;
  } cases[] = {
      {"Edit $FILES\\NOTE.TXT", "", "line one\rline two\r", "line one\r\nline two"},
      {"Edit $FILES\\README.TXT", "Read me\r\n", "", ""},
      {"Edit $FILES\\README.TXT", "Read me\r\n", "a\nb\rc\r", "ab\r\nc"},
      {"Append $FILES\\README.TXT", "Read me\r\n", "more\r", "Read me\r\n\r\nmore"},
      {"Append $FILES\\README.TXT", "Read me\r\n\x1a", "more\rlines\r", "Read me\r\n\r\nmore\r\nlines"},
      {"Append $FILES\\README.TXT", "Read me", "", "Read me\r\n"},
  };
  for (const auto& c : cases) {
    MaintNode n;
    if (!c.before.empty()) n.node.Put("files/README.TXT", c.before);
    EXPECT_EQ(n.Run(c.line, c.block), Lines{}) << c.line;
    const std::string name = std::string(c.line).substr(std::string(c.line).find('\\') + 1);
    EXPECT_EQ(n.node.Get("files/" + name), c.after) << c.line;
  }
}

TEST(FileMaintenance, EditAndAppendFailures) {
  MaintNode n;
  EXPECT_EQ(n.Run("Append $FILES\\NONE.TXT", "x\r"), Lines{"  File opening error !"});
  EXPECT_FALSE(n.Has("files/NONE.TXT"));
  EXPECT_EQ(n.Run("Edit $FILES\\SUB", "x\r"), Lines{"  File opening error !"});
  EXPECT_EQ(n.Run("Edit $FILES\\..\\USERS.KTB", "x\r"), Lines{" Bad argument $FILES\\..\\USERS.KTB !"});
  EXPECT_EQ(n.Run("Append $FILES\\../x", "x\r"), Lines{" Bad argument $FILES\\../x !"});
}

// Edit writes a new file and renames it into place: a second name of the old file (a
// hard link a BBS or a backup keeps) still holds the old text, never a half-written one.
TEST(FileMaintenance, EditReplacesTheFileWhole) {
  MaintNode n;
  ASSERT_EQ(link((n.node / "files/README.TXT").c_str(), (n.node / "KEEP.TXT").c_str()), 0);
  EXPECT_EQ(n.Run("Edit $FILES\\README.TXT", "new\r"), Lines{});
  EXPECT_EQ(n.node.Get("files/README.TXT"), "new");
  EXPECT_EQ(n.node.Get("KEEP.TXT"), "Read me\r\n");
}

std::time_t FixedNow() { return LocalTimeOf(2025, 3, 4, 5, 6, 37); }

TEST(FileMaintenance, TouchSetsNowWithoutSeconds) {
  MaintNode n;
  SetClock(FixedNow);
  EXPECT_EQ(n.Run("Touch $FILES\\*.ZIP"),
            (Lines{"Actual date and time: 04-03-2025 05:06", "-> FILE1.ZIP", "-> PKZ.ZIP"}));
  EXPECT_EQ(MTimeOf(n.node / "files/FILE1.ZIP"), LocalTimeOf(2025, 3, 4, 5, 6, 0));
  EXPECT_EQ(MTimeOf(n.node / "files/pkz.zip"), LocalTimeOf(2025, 3, 4, 5, 6, 0));
  EXPECT_EQ(MTimeOf(n.node / "files/README.TXT"), LocalTimeOf(2022, 12, 31, 23, 59, 58));
  // Directories are listed but not touched.
  EXPECT_EQ(n.Run("Touch $FILES"),
            (Lines{"Actual date and time: 04-03-2025 05:06", "-> FILE1.ZIP", "-> FILES.BBS", "-> PKZ.ZIP",
                   "-> README.TXT"}));
  EXPECT_EQ(n.Run("Touch $FILES\\*.ARJ"), Lines{" No files found !"});
  SetClock(nullptr);
}

TEST(FileMaintenance, UpLoadMovesFromTheInboundDirectory) {
  MaintNode n;
  n.node.Put("inbound/new.zip", "new");
  EXPECT_EQ(n.Answer("UpLoad $OTHER NEW.ZIP"), "OK");
  EXPECT_EQ(n.node.Get("other/new.zip"), "new");
  EXPECT_FALSE(n.Has("inbound/new.zip"));
  EXPECT_EQ(n.Description("other", "NEW.ZIP"), "-");  // description lists stay as they are
  EXPECT_EQ(n.Run("UpLoad $OTHER NEW.ZIP"), Lines{" Can't find file: NEW.ZIP !"});
  EXPECT_EQ(n.Run("UpLoad $OTHER ../USERS.KTB"), Lines{" Bad argument ../USERS.KTB !"});
  EXPECT_EQ(n.Run("UpLoad OTHER NEW.ZIP"), Lines{" Bad argument OTHER !"});
}

// A move that fails is answered with its error, and the file stays in the inbound.
TEST(FileMaintenance, AFailedUpLoadIsNotAnsweredOk) {
  MaintNode n;
  n.node.Put("inbound/SUB", "in");
  EXPECT_EQ(n.Answer("UpLoad $FILES SUB"), " Can't create destination file !");
  EXPECT_EQ(n.node.Get("inbound/SUB"), "in");
}

TEST(FileMaintenance, UpLoadWithoutFilesInFindsNothing) {
  MaintNode n;
  n.node.config().general().record().FilesIn = "";
  n.node.Put("new.zip", "in the node directory");
  EXPECT_EQ(n.Run("UpLoad $OTHER NEW.ZIP"), Lines{" Can't find file: NEW.ZIP !"});
}

}  // namespace
}  // namespace ktb::testing
