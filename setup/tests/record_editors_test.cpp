/*
 * Tests for the record editors of the setup screens, run in a SetupNode scratch node. There, Run
 * plays a list of steps against an editor: queued keys, or callbacks that read the screen when it
 * waits for input. The record files the editor writes are then checked byte by byte. The central
 * test types a record on screen in one node and imports the matching script line in another, then
 * requires both record files and their indexes to match. Other tests cover defaults, single-field
 * changes, deletion and slot reuse, field limits, alerts, administered areas, route links,
 * directory creation and the route-flag helpers.
 */
#include "setup/record_editors.h"

#include <gtest/gtest.h>

#include "config/config_files.h"
#include "config/script.h"
#include "setup/tests/setup_node.h"

namespace ktb {
namespace {

using setup_test::Key;
using setup_test::Keys;
using setup_test::SetupNode;
using setup_test::Step;
using setup_test::Text;
using setup_test::WatchedScreen;
using testing::ReadRaw;
using testing::RecordAt;
using testing::RecordBytes;
using testing::ScopedChdir;
using testing::ScratchDir;
using testing::WriteRaw;

// Short names for the key codes used in the key lists below.
constexpr int kDown = kKeyDown;
constexpr int kEsc = kKeyEsc;
constexpr int kIns = kKeyIns;
constexpr int kDel = kKeyDel;
constexpr int kEnd = kKeyEnd;

// What both nodes of an equivalence hold before: the directories and the file the
// records name.
void NodeFixtures() {
  testing::MakeDirRaw("files");
  testing::MakeDirRaw("files/utils");
  testing::MakeDirRaw("msgs");
  testing::MakeDirRaw("msgs/filefind");
  WriteRaw("rules.txt", "Be nice.\r\n");
}

void AddArea(const std::string& line) {
  AreaList areas;
  areas.SetDefaults();
  // Passes when ParseAreaLine returns any multiple of 102, 0 included. A negative AddRecord result
  // fails the test.
  ASSERT_EQ(areas.ParseAreaLine(line) % 102, 0) << line;
  ASSERT_GE(areas.AddRecord(), 0);
}

std::string IndexOf(const std::string& dataFile) {
  // Replaces the last letter with X, so AREAS.KTB gives AREAS.KTX.
  return dataFile.substr(0, dataFile.size() - 1) + "X";
}

// One record made on screen and the same record as a script line for `ktb IMPORT`.
struct Equivalence {
  const char* name;
  const char* file;  // the record file compared, with its index
  // Runs only in the screen node, before editing, to create records the edit refers to.
  std::function<void()> prepareScreenNode;
  std::function<void(Ui&, SetupFiles&)> edit;
  std::vector<Key> keys;
  // Lines that follow the Address line in node.cfg, each ended with CRLF.
  std::vector<std::string> script;
};

class RecordEditors : public SetupNode {};

TEST_F(RecordEditors, WhatIsTypedOnScreenIsWhatTheScriptLineImports) {
  // The command case edits the built-in Dir, so it must be found.
  const int dir = FindBuiltinCommand("Dir");
  ASSERT_GE(dir, 0);
  // In the key lists, "\r" opens a field and a text ending in "\r" enters it. Each "\b" erases one
  // character of the value already there, and kDown moves to the next field.
  const Equivalence cases[] = {
      {"an area with a link", "AREAS.KTB", [] {},
       [](Ui& ui, SetupFiles& f) { EditArea(ui, f, 0); },
       {"\r", "utils\r",                                   // Name
        kDown, "\r", "files/utils\r",                      // Path
        kDown, "\r", "Utilities\r",                        // Desc
        kDown, "\r", "\b10\r",                             // Alvl
        kDown, "\r", "\bN\r",                              // Flag
        kDown, "\r", "\bc\r",                              // NoDup
        kDown, "\r", "\ba\r",                              // Group
        kDown, "\r", kIns,                                 // Routes, a new link
        "\r", "332/100\r", kDown, "\r", "secret\r", kDown, "\r",  // address, password, flags:
        "\r", kDown, kDown, kDown, kDown, "\r", kDown, kDown, kDown, "\r", kEsc,  // C, T, *
        kEsc, kEsc, kEsc},
       {"$UTILS,files/utils,Utilities,10,N,C,A", "@2:332/100,SECRET,CT*"}},
      {"a user administering an area", "USERS.KTB",
       [] { AddArea("$UTILS,files/utils,Utilities,0,N"); },
       [](Ui& ui, SetupFiles& f) { EditUser(ui, f, 0); },
       {"\r", "332/200\r",                                 // Address
        kDown, "\r", " John   Doe \r",                     // Name
        kDown, "\r", "pw\r",                               // Password
        kDown, "\r", "\b100\r", kDown, "\r", "\b50\r",     // Clvl, Alvl
        kDown, "\r", "\bn\r",                              // Flag
        kDown, "\r", "\b5\r", kDown, "\r", "\b500\r",      // MaxMsg, MaxKb
        kDown, "\r", "\bhc\r",                             // MsgFlags
        kDown, "\r", "b a 1 b\r",                          // Tic groups
        kDown, "\r", "tic\r",                              // Tic default password
        kDown, "\r", kDown, kDown, kDown, "\r", kEsc,      // Tic default flags: H
        kDown, "\r", kIns, "\r", "utils\r", kDown, "\r", "\b200\r", kEsc, kEsc,  // Adm. Areas
        kEsc},
       {"$UTILS,files/utils,Utilities,0,N", "2:332/200,John Doe,PW,100,50,N,5,500,HC,1AB,H,TIC",
        "%UTILS,200"}},
      {"a macro", "MACRO.KTB", [] {}, [](Ui& ui, SetupFiles& f) { EditMacro(ui, f, 0); },
       {"\r", "unzip\r", kDown, "\r", "unzip  -o\r", kDown, "\r", "Unpack a file\r",
        kDown, "\r", "\bN\r", kDown, "\r", "\b20\r", kDown, "\r", "\bR\r", kEsc},
       {"#UNZIP,unzip -o,Unpack a file,N,20,R"}},
      {"a text", "TEXTS.KTB", [] {}, [](Ui& ui, SetupFiles& f) { EditText(ui, f, 0); },
       {"\r", "rules\r", kDown, "\r", "rules.txt\r", kDown, "\r", "The rules\r",
        kDown, "\r", "\b10\r", kDown, "\r", "\bS\r", kEsc},
       {"!RULES,rules.txt,The rules,10,S"}},
      {"an InfoNet area", "INFONET.KTB", [] {}, [](Ui& ui, SetupFiles& f) { EditInfoNet(ui, f, 0); },
       {"\r", "filefind\r", kDown, "\r", "\bO\r", kDown, "\r", "msgs/filefind/\r",
        kDown, kDown, "\r", "\b7\r", kDown, "\r", "ba1\r", kDown, "\r", "newfiles\r", kEsc},
       {"?FILEFIND,O,msgs/filefind,1,7,1AB,NEWFILES"}},
      {"a command's level", "CMDS.KTB", [] {},
       [dir](Ui& ui, SetupFiles& f) { EditCommand(ui, f, dir); },
       {"\r", "\b\b\b222\r", kDown, "\r", "\bs\r", kEsc},
       {"Dir 222 S"}},
  };
  // Each case gets two fresh scratch nodes with the same main address and fixtures, so the only
  // difference is how the record was made.
  for (const Equivalence& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir screenNode, importNode;
    std::string onScreen, onScreenIndex;
    {
      ScopedChdir in(screenNode.path());
      setup_test::WriteMainAddress();
      NodeFixtures();
      c.prepareScreenNode();
      // The record file and its index are read while still inside the screen node.
      Run({Keys(c.keys)}, c.edit);
      onScreen = ReadRaw(c.file);
      onScreenIndex = ReadRaw(IndexOf(c.file));
    }
    {
      ScopedChdir in(importNode.path());
      setup_test::WriteMainAddress();
      NodeFixtures();
      std::string script;
      for (const std::string& line : c.script) script += line + "\r\n";
      WriteRaw("node.cfg", "Address 2:332/100\r\n" + script);
      ConfigFiles files;
      std::string said;
      // Every piece of text the import reports is appended to said.
      ImportConfiguration(files, "node.cfg", ScriptOutput{[&](std::string_view t) { said += t; }, {}});
      EXPECT_EQ(said.find("line:"), std::string::npos) << said;  // every line was taken
    }
    // Back in the import node, to compare its files with the ones the screen node produced.
    ScopedChdir in(importNode.path());
    EXPECT_EQ(onScreen, ReadRaw(c.file));
    EXPECT_EQ(onScreenIndex, ReadRaw(IndexOf(c.file)));
    EXPECT_EQ(testing::U16At(onScreen, 32), c.file == std::string("CMDS.KTB") ? 54u : 1u);
  }
}

// The bytes of a user record as USERS.KTB keeps them.
RecordBytes UserBytes(const char* address, const char* name, char flag) {
  // Record bytes: the address at 0, the name at 25, the flag at 88 and a 16-bit 1 at 89, the field
  // MaxMsgTakesOnlyTheRecordsRange reads.
  RecordBytes r(822);
  r.Text(0, address).Text(25, name).U8(88, static_cast<uint8_t>(flag)).U16(89, 1).Text(93, "N").U8(169, 'N');
  return r;
}

TEST_F(RecordEditors, InsThenEscAddsAUserWithTheDefaults) {
  // With no users yet, a lone Esc still writes one record, with empty address and name and flag
  // 'D'.
  Run({Keys({kEsc})}, [](Ui& ui, SetupFiles& f) { EditUser(ui, f, 0); });
  const std::string users = ReadRaw("USERS.KTB");
  EXPECT_EQ(testing::U16At(users, 32), 1u);
  EXPECT_EQ(RecordAt(users, 822, 0), UserBytes("", "", 'D').str());
}

TEST_F(RecordEditors, ChangingAUserTouchesOnlyThatField) {
  {
    UserList users;
    users.SetDefaults();
    ASSERT_EQ(users.ParseUserLine("2:332/5,Ann Smith,SECRET,10,20,N,3,100,N,0,*,TP"), 0);
    ASSERT_EQ(users.SetAdmEntry("UTILS,150"), 0);
    // Set straight in the record, to show the editor writes it back unchanged.
    users.record().adm[0].packStamp = 0x12345678;
    ASSERT_EQ(users.AddRecord(), 0);
  }
  AddArea("$UTILS,files,Utilities,0,N");
  const std::string before = ReadRaw("USERS.KTB");
  std::string title;
  // Down to Name, Enter, nine backspaces to erase "Ann Smith", then the new name. The callback
  // reads the window title and leaves with Esc.
  Run({Keys({kDown, "\r", "\b\b\b\b\b\b\b\b\bAnn Jones\r"}),
       [&title](WatchedScreen& s) {
         title = Text(s, 15, 6, 50);
         setup_test::Type(s, {kEsc});
       }},
      [](Ui& ui, SetupFiles& f) { EditUser(ui, f, 0); });
  EXPECT_NE(title.find(" User (1/1) "), std::string::npos) << title;
  std::string expected = before;
  // Both names are 9 characters, so only those bytes at 34 + 25 may change.
  expected.replace(34 + 25, 9, "Ann Jones");
  EXPECT_EQ(ReadRaw("USERS.KTB"), expected);  // the adm entry keeps its pack stamp
}

TEST_F(RecordEditors, DeletingAUserFreesItsSlotAndTheScriptLeavesItOut) {
  {
    UserList users;
    users.SetDefaults();
    ASSERT_EQ(users.ParseUserLine("2:332/5,Ann Smith,SECRET,10,20,N,3,100,N"), 0);
    ASSERT_EQ(users.AddRecord(), 0);
  }
  // Five Downs reach Flag, and "\bd" replaces its value, stored as 'D' at record byte 88.
  Run({Keys({kDown, kDown, kDown, kDown, kDown, "\r", "\bd\r", kEsc})},
      [](Ui& ui, SetupFiles& f) { EditUser(ui, f, 0); });
  const std::string users = ReadRaw("USERS.KTB");
  EXPECT_EQ(users[34 + 88], 'D');
  EXPECT_EQ(ReadRaw("USERS.KTX"), std::string(4, '\0'));  // a free slot in the index
  {
    ConfigFiles files;
    // The deleted user must be left out of the export.
    ASSERT_EQ(ExportConfiguration(files, "out.cfg", {}), 0);
  }
  EXPECT_EQ(ReadRaw("out.cfg").find("Ann Smith"), std::string::npos);
  // The next new user takes the slot.
  Run({Keys({"\r", "332/6\r", kEsc})}, [](Ui& ui, SetupFiles& f) { EditUser(ui, f, 1); });
  EXPECT_EQ(testing::U16At(ReadRaw("USERS.KTB"), 32), 1u);
  // The new user lands in record 0 at file byte 34, and the value at byte 32 stays 1.
  EXPECT_EQ(ReadRaw("USERS.KTB").substr(34, 9), std::string("2:332/6\0\0", 9));
}

TEST_F(RecordEditors, MaxMsgTakesOnlyTheRecordsRange) {
  // Six Downs reach MaxMsg. 101 is refused with one beep, then the second step erases it and
  // enters 100.
  Run({Keys({kDown, kDown, kDown, kDown, kDown, kDown, "\r", "\b101\r"}),
       Keys({"\b\b\b100\r", kEsc})},
      [](Ui& ui, SetupFiles& f) { EditUser(ui, f, 0); });
  EXPECT_EQ(screen_.beeps(), 1);
  EXPECT_EQ(testing::U16At(ReadRaw("USERS.KTB"), 34 + 89), 100u);
}

TEST_F(RecordEditors, PromptsStopAtTheRecordFieldAndRefuseCommas) {
  const std::string longTag(25, 'a');
  Run({Keys({"\r", longTag.c_str(), "\r",                                // Name: 19 taken
             kDown, kDown, "\r", "one, two\r"}),                          // Desc: refused
       Keys({"\b\b\b\b\b\b\b\b", "one two\r", kEsc})},
      [](Ui& ui, SetupFiles& f) { EditArea(ui, f, 0); });
  EXPECT_EQ(screen_.beeps(), 1);
  const std::string areas = ReadRaw("AREAS.KTB");
  // The 25-character tag is cut to 19 and upper-cased, with a zero byte after it.
  EXPECT_EQ(areas.substr(34, 20), std::string(19, 'A') + '\0');
  // Desc sits at record byte 80. After the beep, eight backspaces erased "one, two" and it was
  // typed again without the comma.
  EXPECT_EQ(areas.substr(34 + 80, 8), std::string("one two\0", 8));
}

TEST_F(RecordEditors, AMacroCannotTakeACommandsName) {
  std::string alert;
  // Look captures the alert text into alert and answers it with Esc.
  Run({Keys({"\r", "files\r"}), Look(alert, 12, {kEsc}), Keys({kEsc})},
      [](Ui& ui, SetupFiles& f) { EditMacro(ui, f, 0); });
  EXPECT_NE(alert.find("Illegal keyword !"), std::string::npos) << alert;
  // The refused name leaves the record's first byte zero.
  EXPECT_EQ(ReadRaw("MACRO.KTB").substr(34, 1), std::string(1, '\0'));
}

TEST_F(RecordEditors, AdministeredAreasMustExistAndComeOnce) {
  AddArea("$UTILS,files,Utilities,0,N");
  AddArea("$GAMES,files,Games,0,N");
  const auto adm = [](const std::string& users, int slot) {
    // Administered-area entries start at record byte 172, 26 bytes apart, and their first 20 bytes
    // hold the area tag.
    return users.substr(34 + 172 + static_cast<size_t>(slot) * 26, 20);
  };
  // Adm. Areas is line 13 of the user editor.
  std::vector<Key> toAdm;
  for (int i = 0; i < 12; ++i) toAdm.push_back(kDown);
  toAdm.push_back("\r");
  std::vector<Key> keys = toAdm;
  for (Key k : std::initializer_list<Key>{
           kIns, "\r", "nosuch\r",           // not an area: nothing stored, the dialog ends
           kIns, "\r", "utils\r", kEsc,      // UTILS
           kIns, "\r", "games\r", kEsc,      // GAMES
           kIns, "\r", "Utils\r",            // UTILS again: the new entry goes
           kEsc, kEsc}) {
    keys.push_back(k);
  }
  // The second "Utils" matches UTILS despite its case, so only two entries remain and the count at
  // record byte 170 is 2.
  Run({Keys(keys)}, [](Ui& ui, SetupFiles& f) { EditUser(ui, f, 0); });
  std::string users = ReadRaw("USERS.KTB");
  EXPECT_EQ(testing::U16At(users, 34 + 170), 2u);
  EXPECT_EQ(adm(users, 0), std::string("UTILS") + std::string(15, '\0'));
  EXPECT_EQ(adm(users, 1), std::string("GAMES") + std::string(15, '\0'));
  EXPECT_EQ(adm(users, 2), std::string(20, '\0'));

  // Del on the first, answered Y: the second moves up when the record is written.
  keys = toAdm;
  // Del asks first, answered y. Two Escs leave the list and the editor.
  for (Key k : std::initializer_list<Key>{kDel, "y", kEsc, kEsc}) keys.push_back(k);
  Run({Keys(keys)}, [](Ui& ui, SetupFiles& f) { EditUser(ui, f, 0); });
  users = ReadRaw("USERS.KTB");
  EXPECT_EQ(testing::U16At(users, 34 + 170), 1u);
  EXPECT_EQ(adm(users, 0), std::string("GAMES") + std::string(15, '\0'));
  EXPECT_EQ(adm(users, 1), std::string(20, '\0'));
}

TEST_F(RecordEditors, FullListsRefuseInsWithAnAlert) {
  {
    AreaList areas;
    areas.SetDefaults();
    ASSERT_EQ(areas.ParseAreaLine("$UTILS,files,Utilities,0,N") % 102, 0);
    // Both lists are filled to their limits before any editor opens.
    for (int i = 1; i <= kMaxRouteLinks; ++i) {
      ASSERT_EQ(areas.SetRouteLink("@2:332/" + std::to_string(i) + ",PW,", 2), 0);
    }
    ASSERT_EQ(areas.AddRecord(), 0);
    UserList users;
    users.SetDefaults();
    ASSERT_EQ(users.ParseUserLine("2:332/5,Ann Smith,SECRET,10,20,N,3,100,N"), 0);
    for (int i = 1; i <= kMaxAdmEntries; ++i) ASSERT_EQ(users.SetAdmEntry("A" + std::to_string(i) + ",10"), 0);
    ASSERT_EQ(users.AddRecord(), 0);
  }
  const std::string areas = ReadRaw("AREAS.KTB"), users = ReadRaw("USERS.KTB");
  std::string linksAlert, admAlert;
  // End jumps to the last line: the link list for an area, Adm. Areas for a user. Ins there must
  // raise the alert and leave the files byte for byte unchanged.
  Run({Keys({kEnd, "\r", kIns}), Look(linksAlert, 12, {kEsc}), Keys({kEsc, kEsc})},
      [](Ui& ui, SetupFiles& f) { EditArea(ui, f, 0); });
  Run({Keys({kEnd, "\r", kIns}), Look(admAlert, 12, {kEsc}), Keys({kEsc, kEsc})},
      [](Ui& ui, SetupFiles& f) { EditUser(ui, f, 0); });
  EXPECT_NE(linksAlert.find("No more than 50 links in an area !"), std::string::npos) << linksAlert;
  EXPECT_NE(admAlert.find("No more than 25 administered areas !"), std::string::npos) << admAlert;
  EXPECT_EQ(ReadRaw("AREAS.KTB"), areas);
  EXPECT_EQ(ReadRaw("USERS.KTB"), users);
}

TEST_F(RecordEditors, LinksAreEditedDeletedAndKeptOnePerNode) {
  {
    AreaList areas;
    areas.SetDefaults();
    ASSERT_EQ(areas.ParseAreaLine("$UTILS,files,Utilities,0,N") % 102, 0);
    for (const char* link : {"@2:332/1,ONE,C", "@2:332/2,TWO,H", "@2:332/3,THREE,D"}) {
      ASSERT_EQ(areas.SetRouteLink(link, 2), 0);
    }
    ASSERT_EQ(areas.AddRecord(), 0);
  }
  // Reads record 0 back and formats each route link as its script line.
  const auto links = [] {
    AreaList areas;
    areas.ReadRecord(0);
    std::vector<std::string> out;
    for (int i = 0; i < areas.record().linkCount; ++i) out.push_back(areas.FormatRouteLink(i));
    return out;
  };
  std::string listRow, title;
  // Enter on the third link: its address becomes the first link's node.
  Run({Keys({kEnd, "\r"}),
       [&](WatchedScreen& s) {
         title = Text(s, 15, 6, 50);
         listRow = Text(s, 16, 7, 48);
         // Down twice to the third link, Enter to open it, Enter on its address, backspaces to
         // erase it, then 332/1. The old link to 2:332/1 with ONE goes, while THREE's password and
         // flags stay under the new address.
         setup_test::Type(s, {kDown, kDown, "\r", "\r", "\b\b\b\b\b\b\b\b\b332/1\r", kEsc, kEsc, kEsc});
       }},
      [](Ui& ui, SetupFiles& f) { EditArea(ui, f, 0); });
  EXPECT_NE(title.find(" UTILS "), std::string::npos) << title;
  // Address, password and flags in columns of 25 and 15, padded to 48.
  EXPECT_EQ(listRow, PadTo(FormatText("%-25s %-15s %s", "2:332/1", "ONE", "C"), 48));
  EXPECT_EQ(links(), (std::vector<std::string>{"@2:332/1,THREE,D", "@2:332/2,TWO,H"}));
  // Del asks first: N keeps the link, Y removes the selected one.
  Run({Keys({kEnd, "\r", kDown, kDel, "n", kDel, "Y", kEsc, kEsc})},
      [](Ui& ui, SetupFiles& f) { EditArea(ui, f, 0); });
  EXPECT_EQ(links(), (std::vector<std::string>{"@2:332/1,THREE,D"}));
  // A new link left without an address is not added.
  Run({Keys({kEnd, "\r", kIns, kDown, "\r", "pw\r", kEsc, kEsc, kEsc})},
      [](Ui& ui, SetupFiles& f) { EditArea(ui, f, 0); });
  EXPECT_EQ(links(), (std::vector<std::string>{"@2:332/1,THREE,D"}));
}

TEST_F(RecordEditors, ANewAreaDirectoryIsOfferedForCreation) {
  std::string question;
  // The path is entered with a trailing slash. Answering y creates the directory, and the slash is
  // not stored.
  Run({Keys({kDown, "\r", "new/dir/\r"}), Look(question, 12, {"y", kEsc})},
      [](Ui& ui, SetupFiles& f) { EditArea(ui, f, 0); });
  EXPECT_NE(question.find("Not-existent dir !  Create ?"), std::string::npos) << question;
  EXPECT_TRUE(testing::ExistsRaw("new/dir"));
  EXPECT_EQ(ReadRaw("AREAS.KTB").substr(34 + 20, 8), std::string("new/dir\0", 8));
}

TEST_F(RecordEditors, InfoNetPathsAreCheckedByBaseKind) {
  std::string alert;
  // A Squish base is named by its file without extension.
  Run({Keys({kDown, "\r", "\bs\r", kDown, "\r", "msgs/area\r"}), Look(alert, 12, {kEsc}),
       Keys({kEsc})},
      [](Ui& ui, SetupFiles& f) { EditInfoNet(ui, f, 0); });
  EXPECT_NE(alert.find("Not-existent file !!!"), std::string::npos) << alert;
  // The typed path is stored although the alert fired, with S as the base kind at record byte 122.
  EXPECT_EQ(ReadRaw("INFONET.KTB").substr(34 + 20, 10), std::string("msgs/area\0", 10));
  EXPECT_EQ(ReadRaw("INFONET.KTB")[34 + 122], 'S');
  WriteRaw("msgs/AREA.SQD", "");
  // The file exists now (in another case): no alert, so Esc leaves at once.
  Run({Keys({kDown, kDown, "\r", "\r", kEsc})}, [](Ui& ui, SetupFiles& f) { EditInfoNet(ui, f, 0); });
}

// Alias[n - 1] is the address of AKA digit n, and 0 is the main Address.
TEST(RouteFlags, SwitchesAndTheAka) {
  GeneralConfig general;
  SetGeneralDefaults(general);
  general.Address = "2:332/100";
  general.Alias[0] = "2:332/101";
  general.Alias[2] = "2:332/103";

  EXPECT_EQ(RouteFlagLines("T1", general),
            (std::vector<std::string>{"Crash: NO", "Immediate: NO", "Direct: NO", "Hold: NO",
                                      "Send .TIC: NO", "Use TINY SeenBys: NO", "Send to: YES",
                                      "Receive from: NO", "AKA: 1 (2:332/101)"}));
  // The flags switch away from defaults. "" shows Send .TIC and Send to as YES. T turns Send .TIC
  // off, & turns Send to off and * turns Receive from on, as the toggle table shows.
  EXPECT_EQ(RouteFlagLines("", general),
            (std::vector<std::string>{"Crash: NO", "Immediate: NO", "Direct: NO", "Hold: NO",
                                      "Send .TIC: YES", "Use TINY SeenBys: NO", "Send to: YES",
                                      "Receive from: NO", "AKA: 0 (2:332/100)"}));
  EXPECT_EQ(RouteFlagLines("c&*", general)[0], "Crash: NO");  // only upper case counts

  struct Toggle {
    const char* before;
    size_t line;
    const char* after;
  };
  // Each case toggles one line, counted from 0 in RouteFlagLines' order, and gets the flags
  // rebuilt with room for 14 characters.
  const Toggle toggles[] = {
      {"T1", 3, "HT1"},         // Hold on, in the fixed order
      {"1TN", 3, "HT1"},        // N goes at the first change
      {"cT", 4, ""},            // T off; the lower-case c goes too
      {"", 6, "&"},             // Send to: NO
      {"CC*", 0, "*"},          // every C goes
      {"", 7, "*"},
  };
  for (const Toggle& t : toggles) EXPECT_EQ(ToggleRouteSwitch(t.before, t.line, 14), t.after) << t.before;

  // Only the aliases that are set: 0, 1, 3, 0.
  std::string flags = "H";
  std::vector<int> akas;
  for (int i = 0; i < 3; ++i) {
    flags = NextRouteAka(flags, general, 14);
    akas.push_back(RouteFlagsAka(flags));
  }
  // Starting from H, the AKAs go 1, then 3 because Alias[1] is unset and skipped, then 0. The 0 is
  // written as a digit, giving H0.
  EXPECT_EQ(akas, (std::vector<int>{1, 3, 0}));
  EXPECT_EQ(flags, "H0");

  // Room for 14 characters: surplus digits go, the one that selects the AKA stays.
  EXPECT_EQ(CanonicalRouteFlags("9876543210CIDH", 14), "CIDH0123456789");
  EXPECT_EQ(ToggleRouteSwitch("9876543210CIDH", 4, 14), "CIDHT5");
}

TEST_F(RecordEditors, RouteFlagsWindowFlipsWhatItShows) {
  std::string before, after;
  // The first step reads line five of the flags window at (41, 16), moves to it and presses Enter.
  // The second reads it again after the flip and leaves.
  Run({[&](WatchedScreen& s) {
         before = Text(s, 41, 16, 28);  // the fifth line: Send .TIC
         setup_test::Type(s, {kDown, kDown, kDown, kDown, "\r"});
       },
       [&](WatchedScreen& s) {
         after = Text(s, 41, 16, 28);
         setup_test::Type(s, {kEsc});
       }},
      [](Ui& ui, SetupFiles& f) {
        // The returned flag string is "*" with T added for Send .TIC off.
        EXPECT_EQ(EditRouteFlags(ui, f.general().record(), "*", 14), "T*");
      });
  EXPECT_EQ(before, PadTo("Send .TIC: YES", 28));
  EXPECT_EQ(after, PadTo("Send .TIC: NO", 28));
}

}  // namespace
}  // namespace ktb
