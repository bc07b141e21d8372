/*
 * Tests for the file-hatching dialog in a scratch node holding one area, UTILS in files/utils,
 * with FOO.ZIP, BAR.ZIP and a SUB directory. The dialog lists the area's files and shows the
 * chosen file's description. It takes optional fields, then asks on Esc whether to hatch. A yes
 * writes a .KTR request in the node directory, whose name ends in the CRC part and whose lines
 * carry only the fields that were filled in.
 */
#include "setup/route_file.h"

#include <gtest/gtest.h>

#include <regex>

#include "setup/tests/setup_node.h"

namespace ktb {
namespace {

using setup_test::Keys;
using setup_test::SetupNode;
using setup_test::Text;
using setup_test::Type;
using setup_test::WatchedScreen;
using testing::Entries;
using testing::ReadRaw;
using testing::WriteRaw;

// The low 16 bits of CRC-32("UTILS") ^ CRC-32("FOO.ZIP"), worked out with zlib apart.
constexpr const char* kUtilsFooCrc = "A794";

class RouteFileDialog : public SetupNode {
 protected:
  RouteFileDialog() {
    AreaList areas;
    areas.SetDefaults();
    // A plain area line gives 102 here, and AddRecord stores it as record 0, the area RouteFile
    // opens.
    EXPECT_EQ(areas.ParseAreaLine("$UTILS,files/utils,Utilities,0,N"), 102);
    EXPECT_EQ(areas.AddRecord(), 0);
    WriteRaw("files/utils/FOO.ZIP", "foo");
    WriteRaw("files/utils/BAR.ZIP", "bar");
    testing::MakeDirRaw("files/utils/SUB");
  }

  // The hatch requests in the node directory.
  static std::vector<std::string> Requests() {
    std::vector<std::string> out;
    for (const std::string& name : Entries(".")) {
      if (name.size() > 4 && name.substr(name.size() - 4) == ".KTR") out.push_back(name);
    }
    return out;
  }

  static void Route(Ui& ui, SetupFiles& files) {
    // Opens the help line that the first test reads on screen row 24.
    ui.OpenHelpLine();
    RouteFile(ui, files, 0);
  }
};

TEST_F(RouteFileDialog, WritesTheRequestWithWhatWasFilledIn) {
  WriteRaw("files/utils/FILES.BBS",
           "FOO.ZIP      A useful tool for\r\n >all nodes, version 2\r\nBAR.ZIP      Bar\r\n");
  std::string list, description, help, alert;
  Run({[&](WatchedScreen& s) {
         // Rows 6 to 9 at column 29 hold the file list in name order, the directory included.
         for (int row = 6; row <= 9; ++row) list += Text(s, 29, row, 20) + "|";
         Type(s, {kKeyEnd, "\r",  // SUB: a directory, nothing happens
                  kKeyUp, "\r",   // FOO.ZIP
                  "FOO*.ZIP", kKeyTab, "24-12-2030", kKeyTab, "hatched by the sysop", kKeyTab,
                  "New tool", kKeyEsc, "y"});
       },
       [&](WatchedScreen& s) {
         // The description's second line in FILES.BBS, marked with >, is joined onto the first.
         description = Text(s, 6, 7, 68);
         alert = s.RowText(12);
         help = s.RowText(24);
         Type(s, {kKeyEsc});
       },
       Keys({kKeyEsc})},
      Route);
  EXPECT_EQ(list,
            "BAR.ZIP             |FILES.BBS           |FOO.ZIP             |SUB                 |");
  EXPECT_EQ(description, PadTo("A useful tool for all nodes, version 2", 68));
  EXPECT_NE(alert.find("OK: file hatched !"), std::string::npos) << alert;
  EXPECT_NE(help.find("Fill in (if you need) and press <ESC>"), std::string::npos) << help;
  const std::vector<std::string> requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  // Four hex digits, then the CRC part, then .KTR.
  EXPECT_TRUE(std::regex_match(requests[0],
                               std::regex(std::string("[0-9A-F]{4}") + kUtilsFooCrc + "\\.KTR")))
      << requests[0];
  EXPECT_EQ(ReadRaw(requests[0]),
            "Area UTILS\r\nFile FOO.ZIP\r\nReplaces FOO*.ZIP\r\nRelease 24-12-2030\r\n"
            "Log hatched by the sysop\r\nDesc New tool\r\n");
}

TEST_F(RouteFileDialog, NoWritesNothingAndEmptyFieldsGiveTwoLines) {
  std::string description;
  Run({Keys({kKeyEnd, kKeyUp, "\r", kKeyEsc, "n",  // FOO.ZIP, answered N
             "\r", kKeyEsc, "Y"}),                 // again, answered Y
       [&](WatchedScreen& s) {
         description = Text(s, 6, 7, 30);
         Type(s, {kKeyEsc});
       },
       Keys({kKeyEsc})},
      Route);
  // The area had no description list: the dialog made an empty one.
  EXPECT_EQ(description, PadTo("[No description found]", 30));
  EXPECT_TRUE(testing::ExistsRaw("files/utils/FILES.BBS"));
  const std::vector<std::string> requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  // Only Area and File are written when every optional field is left empty.
  EXPECT_EQ(ReadRaw(requests[0]), "Area UTILS\r\nFile FOO.ZIP\r\n");
}

TEST_F(RouteFileDialog, ANameLongerThanAHatchRequestCarriesIsRefused) {
  // Home puts the selection on this 21-character name at the top of the list.
  WriteRaw("files/utils/averyverylongname.zip", "x");
  std::string alert;
  Run({Keys({kKeyHome, "\r"}), Look(alert, 12, {kKeyEsc}), Keys({kKeyEsc})}, Route);
  EXPECT_NE(alert.find("Name longer than 12: can't be hatched !"), std::string::npos) << alert;
  EXPECT_TRUE(Requests().empty());
}

}  // namespace
}  // namespace ktb
