/*
 * Tests ListBrowser, the two-column list of one record file per kind, using the SetupNode fixture.
 * Its Run takes a list of screen callbacks, each acting at the next point where the screen waits
 * for a key, and a body that works with the Ui and SetupFiles. The tests check each kind's line
 * layout, that the record cache is read again only when the view leaves it, the colour of the
 * selected row, and what Enter and Ins do in empty lists.
 */
#include "setup/list_browser.h"

#include <gtest/gtest.h>

#include "setup/tests/setup_node.h"

namespace ktb {
namespace {

using setup_test::Keys;
using setup_test::SetupNode;
using setup_test::Text;
using setup_test::Type;
using setup_test::WatchedScreen;
using testing::ReadRaw;

class Browser : public SetupNode {};

// Each line is the first column in 25 characters, a blank, and the second in 30. Areas and route
// files both show the tag and the path, and a position with no record gives "".
TEST_F(Browser, TwoColumnsPerKind) {
  {
    UserList users;
    users.SetDefaults();
    ASSERT_EQ(users.ParseUserLine("2:332/5,Ann Smith,PW,10,20,N,3,100,N"), 0);
    ASSERT_GE(users.AddRecord(), 0);
    AreaList areas;
    areas.SetDefaults();
    ASSERT_EQ(areas.ParseAreaLine("$UTILS,files/utils,Utilities,0,N"), 102);
    ASSERT_GE(areas.AddRecord(), 0);
    MacroList macros;
    macros.SetDefaults();
    ASSERT_EQ(macros.ParseMacroLine("#UNZIP,unzip -o,Unpack,Y,0,N"), 0);
    ASSERT_GE(macros.AddRecord(), 0);
    TextList texts;
    texts.SetDefaults();
    ASSERT_EQ(texts.ParseTextLine("!RULES,docs/rules.txt,Rules,0,N"), 101);
    ASSERT_GE(texts.AddRecord(), 0);
    InfoNetList infoNet;
    infoNet.SetDefaults();
    ASSERT_EQ(infoNet.ParseInfoNetLine("?FILEFIND,O,msgs/filefind,1"), 0);
    ASSERT_GE(infoNet.AddRecord(), 0);
  }
  struct Case {
    ListKind kind;
    std::string line;
  };
  const Case cases[] = {
      {ListKind::kCommands, FormatText("%-25s %-30s", "Config", "255 S")},
      {ListKind::kUsers, FormatText("%-25s %-30s", "2:332/5", "Ann Smith")},
      {ListKind::kAreas, FormatText("%-25s %-30s", "UTILS", "files/utils")},
      {ListKind::kRouteFiles, FormatText("%-25s %-30s", "UTILS", "files/utils")},
      {ListKind::kMacros, FormatText("%-25s %-30s", "UNZIP", "unzip -o")},
      {ListKind::kTexts, FormatText("%-25s %-30s", "RULES", "docs/rules.txt")},
      {ListKind::kInfoNet, FormatText("%-25s %-30s", "FILEFIND", "msgs/filefind")},
  };
  Run({}, [&](Ui& ui, SetupFiles& files) {
    for (const Case& c : cases) {
      ListBrowser browser(ui, files, c.kind);
      EXPECT_EQ(browser.LineOf(0), c.line) << static_cast<int>(c.kind);
      EXPECT_EQ(browser.LineOf(60), "");
    }
  });
}

// Two hundred areas, A000 to A199, are appended. Opening reads the cache once, from 0. Three PgDn
// move the selection to 45, which is still cached, so no new read. Five Downs reach 50 and the
// view leaves the cache: the second read starts at 34, two records above the view's first row,
// A036. Home reads from 0 again, the third read. The selected row is yellow on blue, its neighbour
// yellow on magenta.
TEST_F(Browser, TheCacheIsReadOnlyWhenTheViewLeavesIt) {
  {
    AreaList areas;
    for (int i = 0; i < 200; ++i) {
      areas.SetDefaults();
      ASSERT_GE(areas.ParseAreaLine(FormatText("$A%03d,files,Area %d,0,N", i, i)), 0);
      ASSERT_GE(areas.AppendRecord(), 0);
    }
  }
  ListBrowser* browser = nullptr;
  std::vector<int> reads, starts;
  std::string title, firstRow, selectedRow;
  uint8_t selectedAttr = 0, otherAttr = 0;
  // Records the cache's read count and start position each time the screen waits.
  const auto note = [&] {
    reads.push_back(browser->cacheReads());
    starts.push_back(browser->cacheStart());
  };
  Run({[&](WatchedScreen& s) {
         note();
         title = Text(s, 10, 4, 60);
         Type(s, {kKeyPgDn, kKeyPgDn, kKeyPgDn});  // selection 45: rows 31 to 45, cached
       },
       [&](WatchedScreen& s) {
         note();
         Type(s, {kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyDown});  // 50: the view leaves it
       },
       [&](WatchedScreen& s) {
         note();
         firstRow = Text(s, 11, 6, 58);
         selectedRow = Text(s, 11, 20, 58);
         selectedAttr = s.At(11, 20).attr;
         otherAttr = s.At(11, 19).attr;
         Type(s, {kKeyHome});  // back to the top: read from 0 again
       },
       [&](WatchedScreen& s) {
         note();
         Type(s, {kKeyEsc});
       }},
      [&](Ui& ui, SetupFiles& files) {
        ListBrowser b(ui, files, ListKind::kAreas);
        browser = &b;
        b.Run();
      });
  EXPECT_NE(title.find(" Areas cfg "), std::string::npos) << title;
  EXPECT_EQ(reads, (std::vector<int>{1, 1, 2, 3}));
  EXPECT_EQ(starts, (std::vector<int>{0, 0, 34, 0}));
  EXPECT_EQ(firstRow, PadTo(FormatText("%-25s %-30s", "A036", "files"), 58));
  EXPECT_EQ(selectedRow, PadTo(FormatText("%-25s %-30s", "A050", "files"), 58));
  EXPECT_EQ(selectedAttr, MakeAttr(kYellow, kBlue));
  EXPECT_EQ(otherAttr, MakeAttr(kYellow, kMagenta));
}

// In the empty user list, Enter adds a record and opens the user editor, which Esc leaves at once;
// afterwards the 16-bit value at offset 32 of USERS.KTB is 1. In the empty route-file list neither
// Ins nor Enter changes AREAS.KTB, and the help line names no INS.
TEST_F(Browser, EnterInAnEmptyListAddsARecordAndInsIsOnlyForRecordLists) {
  std::string help;
  Run({Keys({"\r", kKeyEsc}),  // the user editor on a new record, left at once
       [&](WatchedScreen& s) {
         help = s.RowText(24);
         Type(s, {kKeyEsc});
       }},
      [](Ui& ui, SetupFiles& files) {
        // The help line is opened first, so row 24 has the browser's help text to read.
        ui.OpenHelpLine();
        BrowseList(ui, files, ListKind::kUsers);
      });
  EXPECT_NE(help.find("Use ENTER to select, INS to insert, ESC to exit"), std::string::npos)
      << help;
  EXPECT_EQ(testing::U16At(ReadRaw("USERS.KTB"), 32), 1u);

  // The route files take no Ins, and Enter on an empty area list opens nothing.
  Run({[&](WatchedScreen& s) {
         help = s.RowText(24);
         Type(s, {kKeyIns, "\r"});
       },
       Keys({kKeyEsc})},
      [](Ui& ui, SetupFiles& files) {
        ui.OpenHelpLine();
        BrowseList(ui, files, ListKind::kRouteFiles);
      });
  EXPECT_NE(help.find("Use ENTER to select, ESC to exit"), std::string::npos) << help;
  EXPECT_EQ(testing::U16At(ReadRaw("AREAS.KTB"), 32), 0u);
}

}  // namespace
}  // namespace ktb
