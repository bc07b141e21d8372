// Dir, Type, BType, Files, New and Crc on an area built by hand: exact lines, refusal
// texts, BType offsets (also before the start of the file), and New dates by the century
// rule.
#include <gtest/gtest.h>

#include <string>

#include "netmail/command_bodies.h"
#include "netmail/tests/cmd_node.h"

namespace ktb {
namespace {

using testing::AreaBytes;
using testing::CmdNode;
using testing::Dos;
using testing::Line;
using testing::Lines;
using testing::RecordFile;

using Body = bool (*)(CommandContext&);

UserRecord Viewer() { return testing::MakeUser("Area Viewer", "2:332/20", 'N', 150, 10, 10); }

// Line i of the numbered file: its number and 95 x's, 98 characters (100 with CR LF).
std::string NumberedLine(int i) {
  // Line i therefore starts at byte 100 * i, which the BType offsets below rely on.
  char number[8];
  std::snprintf(number, sizeof number, "%03d", i);
  return number + std::string(95, 'x');
}

class FileCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    node_.Put("AREAS.KTB", RecordFile("AREAS.KTB", 2936, {AreaBytes("FILES", "files", "Main file area", 0, 'N')}));
    testing::PutFilesArea(node_);
    std::string numbered;
    // Thirty 100-byte lines make the 3000-byte file that Dir lists.
    for (int i = 0; i < 30; ++i) numbered += NumberedLine(i) + "\r\n";
    node_.Put("files/NUMBERS.TXT", numbered);
    // This fixed time shows as 01-01-2020 00:00.00 in the Dir listing.
    testing::SetMTime(node_ / "files/NUMBERS.TXT", testing::LocalTimeOf(2020, 1, 1, 0, 0, 0));
    // The subdirectory D is left out of the Crc listing.
    node_.MakeDir("crc/D");
    // 123456789 is the standard CRC-32 check input, giving 3421780262; lower.dat shows that Crc
    // lists names in upper case, and the empty file gives 0.
    node_.Put("crc/CHECK.TXT", "123456789");
    node_.Put("crc/lower.dat", "a");
    node_.Put("crc/EMPTY.TXT", "");
    node_.Open();
    user_ = Viewer();
  }

  // A one-argument command; a second argument when `second` is given.
  Lines Run(Body body, char type, std::string_view word, std::string_view path, const char* second = nullptr,
            char secondType = 'V') {
    Line line(node_.run(), user_);
    // word is what the user typed and path is the file it stands for.
    line.Word("cmd").Arg(type, word, path);
    if (second != nullptr) line.Arg(secondType, second);
    // A normal run must return false; true is what the bodies return when the report is cut, as
    // the last test shows.
    EXPECT_FALSE(body(line.ctx()));
    return line.Said();
  }

  CmdNode node_;
  UserRecord user_;
};

TEST_F(FileCommands, DirListsEntriesWithSizeDateAndTime) {
  // Entries come in name order, a directory showing <DIR> in place of its size.
  EXPECT_EQ(Run(cmd::Dir, 'W', "$FILES", "files"), (Lines{
                                                       "FILE1.ZIP           1234 06-05-2023 12:34.56",
                                                       "FILES.BBS            108 01-02-2024 10:00.00",
                                                       "NUMBERS.TXT         3000 01-01-2020 00:00.00",
                                                       "PKZ.ZIP               99 15-01-2024 08:00.00",
                                                       "README.TXT             9 31-12-2022 23:59.58",
                                                       "SUB                <DIR> 03-02-2021 04:05.06",
                                                   }));
}

TEST_F(FileCommands, DirWithAPatternListsOnlyWhatMatches) {
  EXPECT_EQ(Run(cmd::Dir, 'W', "$FILES\\*.zip", "files/*.zip"), (Lines{
                                                                   "FILE1.ZIP           1234 06-05-2023 12:34.56",
                                                                   "PKZ.ZIP               99 15-01-2024 08:00.00",
                                                               }));
}

TEST_F(FileCommands, DirOfNothingSaysSo) {
  // A pattern that matches nothing and a missing directory get the same answer.
  EXPECT_EQ(Run(cmd::Dir, 'W', "$FILES\\*.ARJ", "files/*.ARJ"), Lines{" Not-existent or empty directory !"});
  EXPECT_EQ(Run(cmd::Dir, 'W', "nowhere", "nowhere"), Lines{" Not-existent or empty directory !"});
}

TEST_F(FileCommands, TypeShowsTheFileAsCleanedLines) {
  // The tab becomes a space, the bell is dropped, the byte 0xE4 becomes a space, and the 0x1A byte
  // ends the text, so the line after it is not shown.
  node_.Put("files/NOTE.TXT", Dos({"First\tline", "bell\x07gone", "wide \xe4 char"}) + "\x1a" + "after the end\r\n");
  EXPECT_EQ(Run(cmd::Type, 'F', "$FILES\\NOTE.TXT", "files/NOTE.TXT"),
            (Lines{"First line", "bellgone", "wide   char"}));
}

TEST_F(FileCommands, TypeAndBTypeRefuseWhatIsNoPlainFile) {
  const struct {
    Body body;
    const char* path;
  } cases[] = {
      {cmd::Type, "files/NOPE.TXT"},
      {cmd::Type, "files/SUB"},
      {cmd::BType, "files/NOPE.TXT"},
      {cmd::BType, "files/SUB"},
  };
  for (const auto& c : cases) {
    // Missing files and directories get the same refusal from both bodies; the second argument is
    // the offset BType needs.
    EXPECT_EQ(Run(c.body, 'F', "$FILES\\x", c.path, "0"), Lines{" File not found !"}) << c.path;
  }
}

TEST_F(FileCommands, BTypeStartsAtTheOffset) {
  auto lines = [](int from, int to) {
    Lines l;
    for (int i = from; i <= to; ++i) l.push_back(NumberedLine(i));
    return l;
  };
  const struct {
    const char* offset;
    Lines want;
  } cases[] = {
      {"0", lines(0, 29)},
      {"2900", lines(29, 29)},
      // A line cut at the offset shows in part.
      {"2950", {std::string(48, 'x')}},
      {"-2000", lines(10, 29)},
      {"-150", {std::string(48, 'x'), NumberedLine(29)}},
      // Offsets before the start read from the start.
      {"-3000", lines(0, 29)},
      {"-3001", lines(0, 29)},
      {"-99999999999", lines(0, 29)},
      // At or past the end: nothing.
      {"3000", {}},
      {"99999", {}},
      // Any word is accepted; what is not a number reads 0.
      {"junk", lines(0, 29)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(cmd::BType, 'F', "$FILES\\NUMBERS.TXT", "files/NUMBERS.TXT", c.offset), c.want) << c.offset;
  }
}

TEST_F(FileCommands, FilesListsTheAreaWithDescriptions) {
  // Entries are not in name order (GONE.ZIP comes before README.TXT), and a described file missing
  // from the area shows <Not Found> with no date.
  EXPECT_EQ(Run(cmd::Files, 'W', "$FILES", "files"), (Lines{
                                                         "FILE1.ZIP        1234 06-05-2023 First archive",
                                                         "PKZ.ZIP            99 15-01-2024 PKZip for DOS",
                                                         "GONE.ZIP         <Not Found>     Missing archive",
                                                         "README.TXT          9 31-12-2022 Read this first",
                                                     }));
  // With *.ZIP, GONE.ZIP is not listed although its name matches.
  EXPECT_EQ(Run(cmd::Files, 'W', "$FILES\\*.ZIP", "files/*.ZIP"),
            (Lines{
                "FILE1.ZIP        1234 06-05-2023 First archive",
                "PKZ.ZIP            99 15-01-2024 PKZip for DOS",
            }));
}

// Two-digit years 00-79 are 2000-2079, 80-99 are 1980-1999.
TEST_F(FileCommands, NewListsFilesDatedOnOrAfterTheDate) {
  const std::string file1 = "FILE1.ZIP        1234 06-05-2023 First archive";
  const std::string pkz = "PKZ.ZIP            99 15-01-2024 PKZip for DOS";
  const std::string readme = "README.TXT          9 31-12-2022 Read this first";
  // 06-05-23 still lists FILE1.ZIP dated that same day, so the date is inclusive; 31-12-99 reads
  // as 1999 and lists all, while 01-01-79 reads as 2079 and lists none. GONE.ZIP never appears.
  const struct {
    const char* date;
    Lines want;
  } cases[] = {
      {"06-05-23", {file1, pkz}},  {"07-05-23", {pkz}},           {"15-01-24", {pkz}},
      {"16-01-24", {}},            {"31-12-22", {file1, pkz, readme}}, {"01-01-00", {file1, pkz, readme}},
      {"31-12-99", {file1, pkz, readme}}, {"01-01-80", {file1, pkz, readme}}, {"01-01-79", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(cmd::New, 'W', "$FILES", "files", c.date, 'G'), c.want) << c.date;
  }
}

TEST_F(FileCommands, CrcGivesTheStandardCrc32OfEveryFile) {
  // Names are padded to one width, and each CRC is printed as ten decimal digits, zero-padded for
  // the empty file.
  EXPECT_EQ(Run(cmd::Crc, 'W', "crc", "crc"), (Lines{
                                                  "CHECK.TXT     -> 3421780262",
                                                  "EMPTY.TXT     -> 0000000000",
                                                  "LOWER.DAT     -> 3904355907",
                                              }));
  // A single file named in lower case is found and shown in upper case.
  EXPECT_EQ(Run(cmd::Crc, 'W', "crc/check.txt", "crc/check.txt"), Lines{"CHECK.TXT     -> 3421780262"});
  EXPECT_EQ(Run(cmd::Crc, 'W', "$FILES\\*.ARJ", "files/*.ARJ"), Lines{" No files found !"});
}

TEST_F(FileCommands, BodiesStopWhenTheReportIsCut) {
  const struct {
    Body body;
    char type;
    const char* path;
  } cases[] = {
      {cmd::Dir, 'W', "files"},   {cmd::Type, 'F', "files/NUMBERS.TXT"}, {cmd::BType, 'F', "files/NUMBERS.TXT"},
      {cmd::Files, 'W', "files"}, {cmd::New, 'W', "files"},              {cmd::Crc, 'W', "crc"},
  };
  for (const auto& c : cases) {
    Line line(node_.run(), user_, 0);
    // After FillReport, each body must return true and leave the report cut; the extra 'G' date is
    // the argument New needs.
    line.Word("cmd").Arg(c.type, "x", c.path).Arg('G', "01-01-80");
    line.FillReport(0);
    EXPECT_TRUE(c.body(line.ctx())) << c.path;
    EXPECT_TRUE(node_.run().report.cut());
  }
}

}  // namespace
}  // namespace ktb
