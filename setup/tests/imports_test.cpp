/*
 * Tests importing file areas into AREAS.KTB from a TICK configuration and from Lora's binary area
 * file, through RunSetupImport in a directory holding a few real folders. Each test compares the
 * whole printed text, then reads the stored areas back through AreaList as area lines, each
 * followed by its route links. This checks both what is reported and what is kept: skipped lines,
 * failed links, areas already present, a second run that changes nothing, and a missing input
 * file, which returns kSetupExitNoInput and stores nothing.
 */
#include "setup/imports.h"

#include <gtest/gtest.h>

#include "setup/program.h"
#include "tests/support/record_bytes.h"

namespace ktb {
namespace {

using testing::Dos;
using testing::ReadRaw;
using testing::RecordBytes;
using testing::WriteRaw;

// The areas of AREAS.KTB in their text forms, each followed by its links.
std::vector<std::string> AreaLines() {
  // Reads the records by position up to count, and each record's links up to its linkCount.
  AreaList areas;
  std::vector<std::string> lines;
  for (int pos = 0; pos < areas.count(); ++pos) {
    areas.ReadRecord(pos);
    lines.push_back(areas.FormatAreaLine());
    for (int slot = 0; slot < areas.record().linkCount; ++slot) lines.push_back(areas.FormatRouteLink(slot));
  }
  return lines;
}

class Imports : public ::testing::Test {
 protected:
  // Only files/utils and files/old exist, so the other paths (missing/dir, up/new, up/long) draw
  // the "not-existent path" warning.
  Imports() {
    testing::MakeDirRaw("files");
    testing::MakeDirRaw("files/utils");
    testing::MakeDirRaw("files/old");
  }
  // Runs ktbsetup's TICKIN or LORAIN in the node; what it printed.
  std::string Import(SetupMode mode, const std::string& file, int expectedCode = kSetupExitOk) {
    SetupCommand command;
    command.mode = mode;
    command.file = file;
    std::string out;
    EXPECT_EQ(RunSetupImport(command, [&](std::string_view t) { out += t; }), expectedCode);
    return out;
  }

  testing::ScratchCwd node_;
};

TEST_F(Imports, TickAreasAndTheirLinks) {
  {
    AreaList areas;
    areas.SetDefaults();
    ASSERT_EQ(areas.ParseAreaLine("$OLD,files/old,Old files,0,N"), 0);
    ASSERT_EQ(areas.AddRecord(), 0);
  }
  // Line numbers in the messages count from 1 and include the comment line, so the tab line is 9
  // and the two-word AREA line is 13.
  WriteRaw("tick.cfg",
           Dos({"; TICK configuration",
                "2:332/7 PW7 C",                       // before any area: ignored
                "AREA files/utils utils",
                "2:332/1 secret CnT&N&",              // flags filtered, repeats kept
                "  332/2   pw2   *",                   // indented, blanks run together
                "Hold 2:332/100",                      // TICK's own keywords: passed over
                "area missing/dir Games",
                "2:332/3 PW3 xyz",                     // no link flag letters
                "2:332/3\tPW3 C",                      // a tab does not split: two words
                "2:332/x PW C",                        // an address that does not parse
                "AREA files/old OLD",                  // there already: its links are skipped
                "2:332/9 PW9 C",
                "AREA files/utils",                    // two words: skipped, and its links too
                "2:332/4 PW4 C",
                "AREA files/utils TOOLONGFORANAREATAGX",  // refused by the area parser
                "2:332/5 PW5 C",
                "AREA files/utils " + std::string(190, 'L'),  // a line too long
                "AREA files/utils BAD\x01",            // not text
                "AREA files,utils COMMA"}));           // a comma makes a field too many
  // The tag is the third word upper-cased, and passwords are upper-cased too. The flags "CnT&N&"
  // keep only C, T and the two &, repeats included. After an area that already exists, or a
  // skipped AREA line, the links that follow are not even shown. A link or area that fails is
  // echoed, then followed by its error.
  const std::string out = Import(SetupMode::kTickIn, "tick.cfg");
  EXPECT_EQ(out,
            "\nArea -> UTILS files/utils\n"
            "       @2:332/1,SECRET,CT&&\n"
            "       @332/2,PW2,*\n"
            "\nArea -> GAMES missing/dir\n"
            "Warning: not-existent path !\n"
            "       @2:332/3,PW3,\n"
            "Line 9 skipped (not 3 words) !\n"
            "       @2:332/x,PW,C\n"
            "Error\n"
            "\nArea -> OLD files/old\n"
            "Existing area: skipping...\n"
            "Line 13 skipped (not 3 words) !\n"
            "\nArea -> TOOLONGFORANAREATAGX files/utils\n"
            "ERROR: 1 !!!\n"
            "       @2:332/5,PW5,C\n"
            "Error\n"
            "Line 17 skipped (too long) !\n"
            "Line 18 skipped (not text) !\n"
            "\nArea -> COMMA files,utils\n"
            "ERROR: -2 !!!\n");
  // An imported area gets the description "Area <TAG>" and the values 255,N,I,0, while OLD keeps
  // its own. The failed links 2:332/x and 2:332/5 are not stored. 2:332/3, whose third word has no
  // flag letters, is stored with an empty flag field.
  EXPECT_EQ(AreaLines(), (std::vector<std::string>{
                             "$OLD,files/old,Old files,0,N,I,0",
                             "$UTILS,files/utils,Area UTILS,255,N,I,0",
                             "@2:332/1,SECRET,CT&&",
                             "@332/2,PW2,*",
                             "$GAMES,missing/dir,Area GAMES,255,N,I,0",
                             "@2:332/3,PW3,",
                         }));

  // Again: every area is there, nothing changes.
  const std::string before = ReadRaw("AREAS.KTB");
  // On the second run every AREA line finds its area, so no link is shown and the file stays byte
  // for byte the same.
  const std::string again = Import(SetupMode::kTickIn, "tick.cfg");
  EXPECT_EQ(again.find("Area -> UTILS files/utils\nExisting area: skipping...\n"), 1u) << again;
  EXPECT_EQ(again.find("@2:332/1"), std::string::npos);
  EXPECT_EQ(ReadRaw("AREAS.KTB"), before);
}

// Lower-case c counts as C and n is dropped. Fourteen c's plus H and T are too many for the link,
// so each letter is kept once, as "CHT". "CHCH" fits, so its repeats stay.
TEST_F(Imports, TickFlagsTooLongForTheLinkKeepEachLetterOnce) {
  WriteRaw("tick.cfg", Dos({"AREA files/utils UTILS", "2:332/6 pw6 " + std::string(14, 'c') + "HnT",
                            "2:332/7 pw7 CHCH"}));
  const std::string out = Import(SetupMode::kTickIn, "tick.cfg");
  EXPECT_EQ(out.find("Error"), std::string::npos) << out;
  EXPECT_EQ(AreaLines(), (std::vector<std::string>{"$UTILS,files/utils,Area UTILS,255,N,I,0",
                                                   "@2:332/6,PW6,CHT", "@2:332/7,PW7,CHCH"}));
}

// A record of Lora's file-area file.
std::string LoraRecord(const char* description, unsigned number, const char* upload,
                       const char* directory, const char* shortName) {
  // Builds one record of kLoraRecordSize bytes: the description at offset 0, the area number as 16
  // bits at 70, the upload path at 72, the directory at 112 and the short name at 235.
  return RecordBytes(kLoraRecordSize)
      .Text(0, description)
      .U16(70, number)
      .Text(72, upload)
      .Text(112, directory)
      .Text(235, shortName)
      .str();
}

// The short name "New  Files" becomes the tag NEW_FILES, and the comma is dropped from the
// description. An upload path adds a second area: its tag is U_ plus the first tag, and its
// description gets " (UP)". Records with no description or number 0 are passed over without a
// message. With no short name, the number makes AREA12. Tags are cut to 19 characters, so the U_
// tag keeps 17 letters, and descriptions are cut to 42. Twin cuts to ABCDEFGHIJKLMNOPQRS, which
// already exists, and the 100-byte tail shorter than a record is ignored.
TEST_F(Imports, LoraAreasWithTheirUploadAreas) {
  WriteRaw("SysFile.dat",
           LoraRecord("New files, this week", 5, "up/new", "files/utils", "New  Files") +
               LoraRecord("", 3, "", "files/old", "Unused") +            // no description
               LoraRecord("Unused too", 0, "", "files/old", "Unused") +  // no number
               LoraRecord("Twelve", 12, "", "files/old", "") +            // no short name
               LoraRecord(std::string(60, 'D').c_str(), 13, "up/long", "files/old",
                          "ABCDEFGHIJKLMNOPQRSTUVWXYZ") +                  // texts cut
               LoraRecord("Twin", 14, "", "files/old", "ABCDEFGHIJKLMNOPQRSX") +  // same tag cut
               std::string(100, 'x'));                                    // a short record
  const std::string out = Import(SetupMode::kLoraIn, "SysFile.dat");
  EXPECT_EQ(out,
            "\nArea -> NEW_FILES files/utils\n"
            "\nArea -> U_NEW_FILES up/new\n"
            "Warning: not-existent path !\n"
            "\nArea -> AREA12 files/old\n"
            "\nArea -> ABCDEFGHIJKLMNOPQRS files/old\n"
            "\nArea -> U_ABCDEFGHIJKLMNOPQ up/long\n"
            "Warning: not-existent path !\n"
            "\nArea -> ABCDEFGHIJKLMNOPQRS files/old\n"
            "Existing area: skipping...\n");
  EXPECT_EQ(AreaLines(), (std::vector<std::string>{
                             "$NEW_FILES,files/utils,New files this week,255,N,I,0",
                             "$U_NEW_FILES,up/new,New files this week (UP),255,N,I,0",
                             "$AREA12,files/old,Twelve,255,N,I,0",
                             "$ABCDEFGHIJKLMNOPQRS,files/old," + std::string(42, 'D') + ",255,N,I,0",
                             "$U_ABCDEFGHIJKLMNOPQ,up/long," + std::string(42, 'D') + " (UP),255,N,I,0",
                         }));
  EXPECT_EQ(LoraAreaTag("", 7), "AREA7");
}

// A missing file prints only "File not found !", returns kSetupExitNoInput and stores no area.
TEST_F(Imports, AMissingFileChangesNothing) {
  EXPECT_EQ(Import(SetupMode::kTickIn, "nowhere.cfg", kSetupExitNoInput), "File not found !\n");
  EXPECT_EQ(Import(SetupMode::kLoraIn, "nowhere.dat", kSetupExitNoInput), "File not found !\n");
  EXPECT_TRUE(AreaLines().empty());
}

}  // namespace
}  // namespace ktb
