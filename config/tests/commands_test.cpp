/*
 * Tests of the command table: 54 built-in commands, each with a level, a flag and argument
 * letters, and CMDS.KTB, a 34-byte header followed by 34-byte records. Loading takes only the
 * level and flag of a file record, and only when the record names the command at its position, in
 * any case, and carries an accepted upper-case flag. A file with fewer records is rewritten to
 * hold the full table.
 */
#include "config/commands.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/record_bytes.h"

namespace ktb {
namespace {

using testing::NodeDir;
using testing::RecordAt;
using testing::RecordBytes;
using testing::RecordFileHeader;

// Record layout: name at 0, level at 20, flag at 21, argument count at 22, argument letters from
// 23.
std::string CommandBytes(std::string_view name, unsigned clvl, char flag, unsigned args,
                         std::string_view types) {
  RecordBytes r(34);
  r.Text(0, name).U8(20, clvl).U8(21, static_cast<unsigned char>(flag)).U8(22, args).Text(23, types);
  return r.str();
}

// Spot checks ten positions; the argument letters always number argCount. Name lookup ignores case
// and gives -1 for an unknown name.
TEST(BuiltinCommands, TableHoldsTheFiftyFourCommandsInOrder) {
  const auto table = BuiltinCommands();
  ASSERT_EQ(table.size(), 54u);
  struct Spot {
    int pos;
    const char* name;
    int clvl;
    char flag;
    int args;
    const char* types;
  };
  const Spot spots[] = {
      {0, "Config", 255, 'S', 1, "D"},   {2, "Status", 0, 'N', 0, ""},
      {7, "BType", 150, 'N', 2, "FV"},   {11, "Copy", 250, 'R', 2, "WF"},
      {24, "Files", 10, 'N', 1, "W"},    {34, "Request", 255, 'R', 5, "TINAD"},
      {36, "New", 50, 'N', 2, "WG"},     {44, "Track", 255, 'S', 0, ""},
      {48, "Link", 160, 'R', 1, "A"},    {53, "UpLoad", 250, 'N', 2, "AN"},
  };
  for (const Spot& s : spots) {
    const CommandRecord& c = table[s.pos];
    EXPECT_EQ(c.name, s.name);
    EXPECT_EQ(c.clvl, s.clvl) << s.name;
    EXPECT_EQ(c.flag, s.flag) << s.name;
    EXPECT_EQ(c.argCount, s.args) << s.name;
    EXPECT_EQ(c.argTypes, s.types) << s.name;
    EXPECT_EQ(c.argTypes.size(), c.argCount) << s.name;
  }
  EXPECT_EQ(FindBuiltinCommand("ssearch"), 38);
  EXPECT_EQ(FindBuiltinCommand("KTB"), 3);
  EXPECT_EQ(FindBuiltinCommand("nothing"), -1);
}

// 34 + 54 × 34 = 1870 bytes: the header and all 54 built-in records.
TEST(CommandList, MissingFileIsCreatedHoldingTheWholeTable) {
  NodeDir node;
  { CommandList cmds; EXPECT_EQ(cmds.RecordCount(), 54); }
  const std::string file = node.Get("CMDS.KTB");
  ASSERT_EQ(file.size(), 34u + 54u * 34u);
  EXPECT_EQ(file.substr(0, 34), RecordFileHeader("CMDS.KTB", 34, 54));
  EXPECT_EQ(RecordAt(file, 34, 0), CommandBytes("Config", 255, 'S', 1, "D"));
  EXPECT_EQ(RecordAt(file, 34, 7), CommandBytes("BType", 150, 'N', 2, "FV"));
  EXPECT_EQ(RecordAt(file, 34, 53), CommandBytes("UpLoad", 250, 'N', 2, "AN"));
}

// Three records on disk: their levels and flags win, and the other 51 entries keep built-in values
// before the file is completed to 54.
TEST(CommandList, ShortFileKeepsTheBuiltinTailAndIsCompleted) {
  NodeDir node;
  node.Put("CMDS.KTB", RecordFileHeader("CMDS.KTB", 34, 3) +
                           CommandBytes("Config", 200, 'R', 1, "D") +
                           CommandBytes("ConfigDel", 255, 'S', 1, "D") +
                           CommandBytes("Status", 5, 'S', 0, ""));
  {
    CommandList cmds;
    EXPECT_EQ(cmds.RecordCount(), 54);
    EXPECT_EQ(cmds.entry(0).clvl, 200);
    EXPECT_EQ(cmds.entry(0).flag, 'R');
    EXPECT_EQ(cmds.entry(2).clvl, 5);
    EXPECT_EQ(cmds.entry(2).flag, 'S');
    EXPECT_EQ(cmds.entry(24).clvl, 10);  // beyond the file: built-in values
    EXPECT_EQ(cmds.FindCommand("upload"), 53);
    // record() holds the entry that the last FindCommand found.
    EXPECT_EQ(cmds.record().clvl, 250);
  }
  const std::string file = node.Get("CMDS.KTB");
  EXPECT_EQ(file.substr(0, 34), RecordFileHeader("CMDS.KTB", 34, 54));
  EXPECT_EQ(RecordAt(file, 34, 0), CommandBytes("Config", 200, 'R', 1, "D"));
  EXPECT_EQ(RecordAt(file, 34, 24), CommandBytes("Files", 10, 'N', 1, "W"));
}

TEST(CommandList, RecordsChangeOnlyLevelAndFlag) {
  NodeDir node;
  std::string records;
  for (const CommandRecord& c : BuiltinCommands()) {
    records += CommandBytes(c.name, c.clvl, c.flag, c.argCount, c.argTypes);
  }
  // Dir (5): new level and flag, but its argument letters removed in the file.
  records.replace(5 * 34, 34, CommandBytes("Dir", 20, 'R', 0, ""));
  // Type (6): a record naming another command is not taken.
  records.replace(6 * 34, 34, CommandBytes("Dos", 0, 'N', 1, "D"));
  // BType (7): flag X is not a command flag.
  records.replace(7 * 34, 34, CommandBytes("BType", 1, 'X', 2, "FV"));
  // Texts (8): the name in other case still names the command.
  records.replace(8 * 34, 34, CommandBytes("TEXTS", 99, 's', 0, ""));
  records.replace(9 * 34, 34, CommandBytes("Macros", 99, 'S', 0, ""));
  // Records beyond the table are never used.
  records += CommandBytes("Extra", 0, 'N', 0, "");
  node.Put("CMDS.KTB", RecordFileHeader("CMDS.KTB", 34, 55) + records);

  // The file holds 55 records, but the table still counts 54.
  CommandList cmds;
  EXPECT_EQ(cmds.RecordCount(), 54);
  EXPECT_EQ(cmds.entry(5).clvl, 20);
  EXPECT_EQ(cmds.entry(5).flag, 'R');
  // Only level and flag come from the file; the argument count and letters stay built-in.
  EXPECT_EQ(cmds.entry(5).argCount, 1);
  EXPECT_EQ(cmds.entry(5).argTypes, "W");
  EXPECT_EQ(cmds.entry(6).name, "Type");
  EXPECT_EQ(cmds.entry(6).clvl, 150);
  EXPECT_EQ(cmds.entry(7).clvl, 150);
  EXPECT_EQ(cmds.entry(7).flag, 'N');
  EXPECT_EQ(cmds.entry(8).clvl, 10);  // built-in: a lower-case flag on disk is no flag
  EXPECT_EQ(cmds.entry(9).clvl, 99);
  EXPECT_EQ(cmds.entry(9).flag, 'S');
  EXPECT_EQ(cmds.FindCommand("Extra"), -1);
  EXPECT_EQ(cmds.FindCommand("DIR"), 5);
  EXPECT_EQ(cmds.record().argTypes, "W");
}

// FormatCommand pads the name to a fixed column before the level and flag. An out-of-range index
// gives "", and SetCommandLevel returns -1 for it or for an unknown flag.
TEST(CommandList, LevelChangesPersistAndFormat) {
  NodeDir node;
  {
    CommandList cmds;
    EXPECT_EQ(cmds.FormatCommand(11), "Copy                      250  R");
    EXPECT_EQ(cmds.FormatCommandListing(34), " 34 - Request              R 255 TINAD");
    EXPECT_EQ(cmds.FormatCommandListing(2), "  2 - Status               N   0 ");
    EXPECT_EQ(cmds.FormatCommand(54), "");
    EXPECT_EQ(cmds.FormatCommandListing(-1), "");
    EXPECT_EQ(cmds.SetCommandLevel(11, 200, 'N'), 0);
    EXPECT_EQ(cmds.SetCommandLevel(11, 200, 'X'), -1);
    EXPECT_EQ(cmds.SetCommandLevel(54, 1, 'N'), -1);
    ASSERT_EQ(cmds.FindCommand("files"), 24);
    cmds.record().clvl = 0;
    cmds.record().argTypes = "";  // ignored: only level and flag are taken
    // With -1, WriteRecord stores record() into the entry FindCommand selected, 24 here. The
    // second list shows the change reached the file.
    EXPECT_EQ(cmds.WriteRecord(-1), 0);
  }
  CommandList cmds;
  EXPECT_EQ(cmds.FormatCommand(11), "Copy                      200  N");
  EXPECT_EQ(cmds.entry(24).clvl, 0);
  EXPECT_EQ(cmds.entry(24).argTypes, "W");
  ASSERT_EQ(cmds.ReadRecord(24), 0);
  EXPECT_EQ(cmds.record().argTypes, "W");
}

}  // namespace
}  // namespace ktb
