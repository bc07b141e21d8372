/*
 * Tests the setup program's shell: how the command line picks a mode, the usage text, the order of
 * the exit checks, the order of the general editor's menu, and whole interactive runs of
 * RunSetupScreens on a WatchedScreen. In the interactive tests, a queue of steps drives the run:
 * each step fires when the program reads a key and none is queued. A step reads rows or attributes
 * of the memory screen and types the next keys. The SetupRun fixture makes a scratch current
 * directory, so each test starts with fresh record files and can compare their raw bytes before
 * and after the run.
 */
#include "setup/shell.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

#include "setup/general_editor.h"
#include "setup/program.h"
#include "setup/tests/screen_keys.h"
#include "tests/support/record_bytes.h"

namespace ktb {
namespace {

using setup_test::Text;
using setup_test::Type;
using setup_test::WatchedScreen;
using testing::ReadRaw;
using testing::RecordBytes;
using testing::RecordFileHeader;
using testing::WriteRaw;

// A record file's raw bytes hold a 34-byte header before record 0, so a general_layout offset plus
// this value indexes a field of GENERAL.KTB's first record.
constexpr size_t kHeader = 34;

// The settings every exit check passes with.
void Essentials(GeneralConfig& c) {
  // Defaults come first, then the six settings ExitQuestion looks at are overridden. Each case
  // below breaks one or two of them. With both shell commands naming programs the packer check can
  // find, ExitQuestion returns the empty string.
  SetGeneralDefaults(c);
  c.Address = "2:332/100";
  c.MailPath = "netmail";
  c.FilesIn = "in";
  c.FilesOut = "out";
  c.ShellPack = "sh -c";
  c.ShellUnPack = "/bin/sh -c";
}

// The keyword and switch are matched without case (/m, /M, tickin, LoraIn). A switch given twice,
// an unknown switch, and TICKIN with no file or with two files all fall back to kUsage with no
// file and no monochrome.
TEST(SetupCommandLine, Dispatch) {
  struct Case {
    std::vector<std::string> args;
    SetupMode mode;
    bool monochrome;
    const char* file;
  };
  const Case cases[] = {
      {{}, SetupMode::kInteractive, false, ""},
      {{"/m"}, SetupMode::kInteractive, true, ""},
      {{"/M"}, SetupMode::kInteractive, true, ""},
      {{"?"}, SetupMode::kUsage, false, ""},
      {{"/x"}, SetupMode::kUsage, false, ""},
      {{"/m", "/m"}, SetupMode::kUsage, false, ""},
      {{"TICKIN"}, SetupMode::kUsage, false, ""},
      {{"tickin", "tick.cfg"}, SetupMode::kTickIn, false, "tick.cfg"},
      {{"LoraIn", "SysFile.dat"}, SetupMode::kLoraIn, false, "SysFile.dat"},
      {{"TICKIN", "a", "b"}, SetupMode::kUsage, false, ""},
  };
  for (const Case& c : cases) {
    const SetupCommand command = ParseSetupCommandLine(c.args);
    EXPECT_EQ(command.mode, c.mode) << ::testing::PrintToString(c.args);
    EXPECT_EQ(command.monochrome, c.monochrome);
    EXPECT_EQ(command.file, c.file);
  }
  const std::vector<std::string> usage = SetupUsageLines();
  ASSERT_EQ(usage.size(), 8u);
  EXPECT_EQ(usage[0], "");
  EXPECT_EQ(usage[1], "Usage:");
  EXPECT_EQ(usage[3], "KTBSETUP                          - Normal mode");
  EXPECT_EQ(usage[7], "KTBSETUP LORAIN <SysFile.dat>     - Imports Lora's cfg");
}

TEST(SetupExit, ChecksInTheirOrder) {
  struct Case {
    const char* name;
    std::function<void(GeneralConfig&)> change;
    std::string question;
  };
  // Where a case breaks two settings, the question must name the one checked first. For example,
  // clearing Address and MailPath gives the Address question. In the last case, "/nowhere/" plus
  // 50 letters (59 characters) is cut to its first 46 characters followed by "...".
  const Case cases[] = {
      {"all set", [](GeneralConfig&) {}, ""},
      {"address", [](GeneralConfig& c) { c.Address.clear(); c.MailPath.clear(); },
       "Address not defined ! Exit ?"},
      {"mail path", [](GeneralConfig& c) { c.MailPath.clear(); c.FilesIn.clear(); },
       "MailPath not defined ! Exit ?"},
      {"files in", [](GeneralConfig& c) { c.FilesIn.clear(); }, "FilesIn not defined ! Exit ?"},
      {"files out", [](GeneralConfig& c) { c.FilesOut.clear(); }, "FilesOut not defined ! Exit ?"},
      {"in equals out", [](GeneralConfig& c) { c.FilesOut = "IN/"; },
       "FilesIn equal to FilesOut ! Exit ?"},
      {"packer", [](GeneralConfig& c) { c.ShellPack = "no-such-packer -a"; c.ShellUnPack = ""; },
       "Can't find 'no-such-packer -a' ! Exit ?"},
      {"unpacker", [](GeneralConfig& c) { c.ShellUnPack = ""; }, "Can't find '' ! Exit ?"},
      {"a long setting is shortened so the question stays whole",
       [](GeneralConfig& c) { c.ShellPack = "/nowhere/" + std::string(50, 'p'); },
       "Can't find '/nowhere/" + std::string(37, 'p') + "...' ! Exit ?"},
  };
  for (const Case& c : cases) {
    GeneralConfig config;
    Essentials(config);
    c.change(config);
    EXPECT_EQ(ExitQuestion(config), c.question) << c.name;
  }
}

// Group 0 comes first, and within it the table order gives Address, FakeNet, Alias, Owner, Sysop,
// TimeZone. Every later pair must keep group order, and table order within a group.
TEST(GeneralEditorOrderTest, GroupZeroFirstThenTableOrderWithinEachGroup) {
  const std::vector<int> order = GeneralEditorOrder();
  const auto settings = GeneralSettings();
  ASSERT_EQ(order.size(), settings.size());
  std::vector<std::string> first;
  for (int i = 0; i < 6; ++i) first.push_back(settings[static_cast<size_t>(order[static_cast<size_t>(i)])].keyword);
  EXPECT_EQ(first, (std::vector<std::string>{"Address", "FakeNet", "Alias", "Owner", "Sysop", "TimeZone"}));
  for (size_t i = 1; i < order.size(); ++i) {
    const SettingInfo& a = settings[static_cast<size_t>(order[i - 1])];
    const SettingInfo& b = settings[static_cast<size_t>(order[i])];
    EXPECT_TRUE(a.group < b.group || (a.group == b.group && order[i - 1] < order[i]));
  }
  // SettingValueOf drops the keyword column and the blanks after it; a keyword followed only by
  // blanks gives an empty value.
  EXPECT_EQ(SettingValueOf("Alias                     2:1/1 2:1/2"), "2:1/1 2:1/2");
  EXPECT_EQ(SettingValueOf("Address                  "), "");
}

// A scratch node that is the current directory, and the setup program run on a memory
// screen with a script: each step runs when the program waits for a key, looks at the
// screen and types.
class SetupRun : public ::testing::Test {
 protected:
  using Step = std::function<void(WatchedScreen&)>;

  // The hook captures the local queue by reference, so it is cleared both on the normal return and
  // before an exception is rethrown; otherwise screen_ would keep a hook into a destroyed deque.
  // Steps left in the queue mean the run ended before waiting that many times.
  void Run(std::vector<Step> steps, bool monochrome = false) {
    std::deque<Step> queue(steps.begin(), steps.end());
    screen_.onWait = [&queue](WatchedScreen& s) {
      if (queue.empty()) return;  // nothing more typed: the run ends with InputEnded
      Step step = std::move(queue.front());
      queue.pop_front();
      step(s);
    };
    try {
      RunSetupScreens(screen_, monochrome);
    } catch (...) {
      screen_.onWait = nullptr;
      throw;
    }
    screen_.onWait = nullptr;
    EXPECT_TRUE(queue.empty()) << queue.size() << " steps not reached";
  }
  // One step that types every key at once, after the program has started waiting.
  static Step Keys(std::initializer_list<setup_test::Key> keys) {
    return [keys](WatchedScreen& s) { Type(s, keys); };
  }
  // The position of a keyword in the general editor's menu.
  static int Line(const char* keyword) {
    // Returns the menu line of the keyword in GeneralEditorOrder, or -1 when no setting has it.
    // With -1, ToLine types no Down key.
    const std::vector<int> order = GeneralEditorOrder();
    for (size_t i = 0; i < order.size(); ++i) {
      if (std::string(GeneralSettings()[static_cast<size_t>(order[i])].keyword) == keyword)
        return static_cast<int>(i);
    }
    return -1;
  }
  // Keys that move the general editor's highlight from the top to a keyword's line.
  static Step ToLine(const char* keyword, std::initializer_list<setup_test::Key> then) {
    const int line = Line(keyword);
    return [line, then](WatchedScreen& s) {
      Type(s, {kKeyHome});
      for (int i = 0; i < line; ++i) s.PushKey(kKeyDown);
      Type(s, then);
    };
  }
  // Writes record 0 of GENERAL.KTB with the essentials, so the exit check finds nothing and End,
  // Enter leaves without a question.
  void WriteEssentials() {
    GeneralList general;
    Essentials(general.record());
    ASSERT_EQ(general.WriteRecord(0), 0);
  }
  // The whole file, header included, for byte-for-byte comparisons.
  static std::string General() { return ReadRaw("GENERAL.KTB"); }

  testing::ScratchCwd node_;
  WatchedScreen screen_;
};

TEST_F(SetupRun, ExitWithEverythingSetLeavesAtOnceAndUncoversTheScreen) {
  WriteEssentials();
  // This text and the cursor at column 15 stand for what the terminal showed before the run; the
  // checks afterwards prove the program puts them back.
  screen_.PutText(1, 1, "shell prompt $", MakeAttr(kLightGray, kBlack));
  screen_.SetCursor(15, 1);
  std::string title, help, menuRow;
  Run({[&](WatchedScreen& s) {
    title = s.RowText(2);
    help = s.RowText(24);
    // Columns 29 to 48 of row 8: the first item of the main menu.
    menuRow = Text(s, 29, 8, 20);
    Type(s, {kKeyEnd, kKeyEnter});
  }});
  EXPECT_EQ(title.substr(31, 18), "- KTB 3.10 SetUp -");
  EXPECT_EQ(help.substr(2, 20), " : KTB SetUp 3.10 - ");
  EXPECT_EQ(menuRow, " General config     ");
  EXPECT_EQ(screen_.RowText(1).substr(0, 14), "shell prompt $");
  EXPECT_EQ(screen_.RowText(2), std::string(80, ' '));
  EXPECT_EQ(screen_.cursorColumn(), 15);
  EXPECT_EQ(screen_.cursorShape(), CursorShape::kNormal);
}

TEST_F(SetupRun, ExitAnsweredNoOpensTheGeneralEditorThenYesLeaves) {
  // The test writes no GENERAL.KTB, and the question shows the run starts with no Address.
  // Answering 'n' opens the general editor; after Esc, the main menu still has Exit selected, and
  // 'Y' leaves anyway.
  std::string question, editorTitle;
  Run({Keys({kKeyEnd, kKeyEnter}),
       [&](WatchedScreen& s) {
         question = s.RowText(12);
         Type(s, {'n'});
       },
       [&](WatchedScreen& s) {
         editorTitle = s.RowText(4);
         Type(s, {kKeyEsc});
       },
       Keys({kKeyEnter}),  // the main menu kept Exit selected
       Keys({'Y'})});
  EXPECT_NE(question.find("Address not defined ! Exit ?"), std::string::npos) << question;
  EXPECT_NE(editorTitle.find(" General cfg "), std::string::npos) << editorTitle;
}

TEST_F(SetupRun, EscInTheMainMenuShowsItAgainWithItsSelection) {
  WriteEssentials();
  std::string highlighted;
  Run({Keys({kKeyDown, kKeyDown, kKeyEsc}),
       [&](WatchedScreen& s) {
         // Menu items sit on rows 8 to 17, and the highlighted one is yellow on blue. After two
         // Downs and Esc, the third item must still be highlighted when the menu is shown again.
         for (int row = 8; row <= 17; ++row) {
           if (s.At(29, row).attr == MakeAttr(kYellow, kBlue)) highlighted = Text(s, 29, row, 20);
         }
         Type(s, {kKeyEnd, kKeyEnter});
       }});
  EXPECT_EQ(highlighted, " Users              ");
}

TEST_F(SetupRun, GeneralEditorWritesAcceptedValuesAndRefusesOthers) {
  WriteEssentials();
  const std::string before = General();
  std::string help, refused, warned;
  // Board takes 200, the top of the 1-200 range in its help, then refuses 0. FilesBad takes a
  // directory that does not exist and only warns.
  Run({Keys({kKeyEnter}),
       ToLine("Board", {}),
       [&](WatchedScreen& s) {  // the highlight rests on Board: its help shows
         help = s.RowText(24);
         Type(s, {kKeyEnter, "\b200", kKeyEnter});
       },
       ToLine("Board", {kKeyEnter, "\b\b\b0", kKeyEnter}),
       [&](WatchedScreen& s) {  // the alert
         refused = s.RowText(12);
         Type(s, {kKeyEsc});
       },
       ToLine("FilesBad", {kKeyEnter, "nowhere\\", kKeyEnter}),
       [&](WatchedScreen& s) {
         warned = s.RowText(12);
         Type(s, {kKeyEsc});
       },
       Keys({kKeyEsc}),  // leaves the editor
       Keys({kKeyEnd, kKeyEnter})});
  EXPECT_NE(help.find("NetMail board 1-200 (needed only for Qbbs)"), std::string::npos) << help;
  EXPECT_NE(refused.find("Invalid value !"), std::string::npos) << refused;
  EXPECT_NE(warned.find("Not-existent dir !"), std::string::npos) << warned;
  const std::string after = General();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(static_cast<uint8_t>(after[kHeader + general_layout::kBoard]), 200);
  // The trailing backslash typed does not reach the record: the field holds "nowhere" and then a
  // zero byte.
  EXPECT_EQ(after.substr(kHeader + general_layout::kFilesBad.offset, 8), std::string("nowhere\0", 8));
  // Nothing else of the record changed.
  std::string expected = before;
  expected[kHeader + general_layout::kBoard] = static_cast<char>(200);
  expected.replace(kHeader + general_layout::kFilesBad.offset, 7, "nowhere");
  EXPECT_EQ(after, expected);
}

TEST_F(SetupRun, GeneralEditorShowsTheStoredValueAfterAnEdit) {
  std::string ownerLine;
  Run({Keys({kKeyEnter}),
       ToLine("Owner", {kKeyEnter, "\b\b\bXYZ", kKeyEnter}),
       [&](WatchedScreen& s) {
         // Menu lines start at row 5 and column 6, one row per position in GeneralEditorOrder; the
         // line is drawn again from the record, padded to 68 columns.
         ownerLine = Text(s, 6, 5 + Line("Owner"), 68);
         Type(s, {kKeyEsc});
       },
       Keys({kKeyEnd, kKeyEnter}),
       Keys({'y'})});
  EXPECT_EQ(ownerLine, PadTo("Owner                     VORN-72XYZ", 68));
  GeneralList general;
  general.ReadRecord(0);
  EXPECT_EQ(general.record().Owner, "VORN-72XYZ");
}

TEST_F(SetupRun, CompressPacksTheFiveListsButNotGeneralOrCommands) {
  WriteEssentials();
  // USERS, AREAS, MACRO, TEXTS and INFONET each: a deleted record, then a live one.
  struct File {
    const char* name;
    unsigned size;
    size_t deletedAt;
    char deleted;
    char live;
  };
  // For each list: record size, the offset of its status byte, the byte marking record 0 deleted
  // and the byte of the live record 1 (INFONET uses 'O').
  const File files[] = {{"USERS.KTB", 822, 88, 'D', 'N'},  {"AREAS.KTB", 2936, 131, 'D', 'N'},
                        {"MACRO.KTB", 174, 172, 'D', 'N'}, {"TEXTS.KTB", 172, 171, 'D', 'N'},
                        {"INFONET.KTB", 178, 122, 'D', 'O'}};
  for (const File& f : files) {
    WriteRaw(f.name, RecordFileHeader(f.name, f.size, 2) +
                         RecordBytes(f.size).Text(0, "GONE").U8(f.deletedAt, static_cast<uint8_t>(f.deleted)).str() +
                         RecordBytes(f.size).Text(0, "KEPT").U8(f.deletedAt, static_cast<uint8_t>(f.live)).str());
  }
  { CommandList commands; }  // CMDS.KTB as the program makes it
  const std::string general = General(), commands = ReadRaw("CMDS.KTB");
  // Compress cfg files is two items above Exit at the end of the menu.
  Run({Keys({kKeyEnd, kKeyUp, kKeyUp, kKeyEnter}),  // Compress cfg files
       Keys({kKeyEnd, kKeyEnter})});
  for (const File& f : files) {
    const std::string bytes = ReadRaw(f.name);
    // After packing, the record count at header offset 32 is 1 and the live record has moved to
    // slot 0.
    EXPECT_EQ(testing::U16At(bytes, 32), 1u) << f.name;
    EXPECT_EQ(testing::RecordAt(bytes, f.size, 0).substr(0, 4), "KEPT") << f.name;
  }
  EXPECT_EQ(General(), general);
  EXPECT_EQ(ReadRaw("CMDS.KTB"), commands);
}

TEST_F(SetupRun, AFileThatIsNotTakenIsReportedAtStart) {
  // The header names another file: the start-up alert must name USERS.KTB, and the file must be
  // left byte for byte.
  WriteRaw("USERS.KTB", RecordFileHeader("SOMETHING.ELSE", 822, 0));
  std::string alert;
  Run({[&](WatchedScreen& s) {
         alert = s.RowText(12);
         Type(s, {kKeyEsc});
       },
       Keys({kKeyEnd, kKeyEnter}), Keys({'y'})});
  EXPECT_NE(alert.find("USERS.KTB"), std::string::npos) << alert;
  EXPECT_EQ(ReadRaw("USERS.KTB"), RecordFileHeader("SOMETHING.ELSE", 822, 0));  // untouched
}

TEST_F(SetupRun, MonochromeWindowsAreWhiteOnBlack) {
  WriteEssentials();
  uint8_t frame = 0, item = 0, highlight = 0, background = 0;
  Run({[&](WatchedScreen& s) {
        // The cells are the main window's frame corner, the highlighted first item, the item below
        // it, and the bottom-left background.
        frame = s.At(25, 6).attr;
        highlight = s.At(29, 8).attr;
        item = s.At(29, 9).attr;
        background = s.At(1, 25).attr;
        Type(s, {kKeyEnd, kKeyEnter});
      }},
      true);
  EXPECT_EQ(frame, MakeAttr(kWhite, kBlack));
  EXPECT_EQ(item, MakeAttr(kWhite, kBlack));
  EXPECT_EQ(highlight, MakeAttr(kWhite, kDarkGray));
  EXPECT_EQ(background, MakeAttr(kWhite, kBlack));
}

TEST_F(SetupRun, KeysRunningOutEndTheRunWithTheFilesWhole) {
  WriteEssentials();
  const std::string before = General();
  // The only step opens the general config, then no key comes: InputEnded leaves Run through its
  // rethrow, and GENERAL.KTB stays as written.
  EXPECT_THROW(Run({Keys({kKeyEnter})}), InputEnded);
  EXPECT_EQ(General(), before);
}

}  // namespace
}  // namespace ktb
