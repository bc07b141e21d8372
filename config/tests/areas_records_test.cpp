/*
 * Tests of AreaList: parsing and formatting area lines ("$tag,path,description,level,flag" plus an
 * optional no-dupe letter and group), adding, replacing and removing route links
 * ("@address,password,flags"), and the bytes of an appended record. Each test runs in a fresh
 * NodeDir. A parse result of -1 means too few fields and -2 too many; a positive code names the
 * first rejected field.
 */
#include "config/areas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/record_bytes.h"

namespace ktb {
namespace {

using testing::NodeDir;
using testing::RecordAt;
using testing::RecordBytes;

struct ParseCase {
  std::string line;
  int result;
};

// Codes 1 to 7 follow field order. Rejected values are a 20-letter tag, a 60-character path, a
// 50-letter description, a level of 256 or -1, an empty or 'D' flag, and an empty or unknown extra
// letter. Code 102 comes from a directory that does not exist.
TEST(AreaLine, AcceptsAndRejectsFieldByField) {
  NodeDir node;
  std::filesystem::create_directory(node / "files");
  AreaList areas;
  const std::vector<ParseCase> cases = {
      {"$FILES,files,Desc,10,N", 0},
      {"$FILES,files,Desc,10", -1},
      {"$FILES,files,Desc,10,N,I,0,X", -2},
      {"$" + std::string(20, 'T') + ",files,Desc,10,N", 1},
      {"$" + std::string(19, 'T') + ",files,Desc,10,N", 0},
      {"$FILES," + std::string(60, 'p') + ",Desc,10,N", 2},
      {"$FILES,files," + std::string(50, 'd') + ",10,N", 3},
      {"$FILES,files," + std::string(49, 'd') + ",10,N", 0},
      {"$FILES,files,Desc,256,N", 4},
      {"$FILES,files,Desc,-1,N", 4},
      {"$FILES,files,Desc,10,", 5},
      {"$FILES,files,Desc,10,D", 5},
      {"$FILES,files,Desc,10,r", 0},
      {"$FILES,files,Desc,10,N,x", 6},
      {"$FILES,files,Desc,10,N,", 6},
      {"$FILES,files,Desc,10,N,c", 0},
      {"$FILES,files,Desc,10,N,N,!", 7},
      {"$FILES,files,Desc,10,N,N,", 7},
      {"$FILES,files,Desc,10,N,N,z", 0},
      {"$FILES,nowhere,Desc,10,N", 102},
      {"$FILES,nowhere,Desc,10,N,C,5", 102},
  };
  for (const ParseCase& c : cases) {
    // SetDefaults resets the record so that no case inherits fields from the one before.
    areas.SetDefaults();
    EXPECT_EQ(areas.ParseAreaLine(c.line), c.result) << c.line;
  }
}

// The tag and letter fields are upper-cased. The path keeps its case but loses trailing '/' and
// '\' characters. Omitted fields take 'I' and '0'.
TEST(AreaLine, StoresTagUpperPathWithoutTrailingSeparatorAndDefaults) {
  NodeDir node;
  std::filesystem::create_directory(node / "Files");
  AreaList areas;
  areas.SetDefaults();
  EXPECT_EQ(areas.ParseAreaLine("$files," + node.path() + "/Files\\\\,Some files,10,n"), 0);
  const AreaRecord& a = areas.record();
  EXPECT_EQ(a.tag, "FILES");
  EXPECT_EQ(a.path, node.path() + "/Files");  // case kept, separators gone
  EXPECT_EQ(a.description, "Some files");
  EXPECT_EQ(a.alvl, 10);
  EXPECT_EQ(a.flag, 'N');
  EXPECT_EQ(a.noDupe, 'I');
  EXPECT_EQ(a.group, '0');
  // The directory is found without regard to case; a missing one still stores the line.
  EXPECT_EQ(areas.ParseAreaLine("$files,files,x,1,s,n,b"), 0);
  // Result 102 still leaves the parsed fields in the record.
  EXPECT_EQ(areas.ParseAreaLine("$other,C:\\FILES\\,x,1,s"), 102);
  EXPECT_EQ(areas.record().tag, "OTHER");
  EXPECT_EQ(areas.record().path, "C:\\FILES");
  EXPECT_EQ(areas.record().noDupe, 'I');
  EXPECT_EQ(areas.record().group, '0');
}

// Parsing an area line keeps links set before it. The description's double space comes back from
// FormatAreaLine as one space.
TEST(AreaLine, LeavesTheLinksAloneAndFormats) {
  NodeDir node;
  AreaList areas;
  areas.SetDefaults();
  ASSERT_EQ(areas.SetRouteLink("@2:332/100,pw,h", 2), 0);
  ASSERT_EQ(areas.ParseAreaLine("$x,dir,A  b,255,R,C,Q"), 102);
  EXPECT_EQ(areas.record().linkCount, 1);
  EXPECT_EQ(areas.FormatAreaLine(), "$X,dir,A b,255,R,C,Q");
}

// Codes 1 to 3 name the address, password or flags field. A 16-character password and 15 flag
// letters are refused while 15 characters and 14 letters pass; empty flags are accepted.
TEST(RouteLink, AcceptsAndRejects) {
  NodeDir node;
  AreaList areas;
  const std::vector<ParseCase> cases = {
      {"@2:332/100,pw,hc", 0},
      {"@2:332/100,pw", -1},
      {"@2:332/100,pw,h,x", -2},
      {"@nonsense,pw,h", 1},
      {"@2:332/100.1@fidonetxxxxxx,pw,h", 1},  // 25 characters
      {"@2:332/100," + std::string(16, 'p') + ",h", 2},
      {"@2:332/100," + std::string(15, 'p') + ",h", 0},
      {"@2:332/100,pw,q", 3},
      {"@2:332/100,pw," + std::string(15, 'H'), 3},
      {"@2:332/100,pw,n", 0},
      {"@2:332/100,pw,", 0},
      {"@2:332/100,pw,cidhts&*012345", 0},  // 14 letters
  };
  for (const ParseCase& c : cases) {
    areas.SetDefaults();
    EXPECT_EQ(areas.SetRouteLink(c.line, 2), c.result) << c.line;
  }
}

// With default zone 2, "332/100" is the same node as "2:332/100", so the second call replaces the
// first. Passwords and flags are stored upper-case, and GetRouteLink returns 1 with them or 0 when
// nothing matches.
TEST(RouteLink, ReplacesTheLinkOfTheSameAddressUnderTheZoneRule) {
  NodeDir node;
  AreaList areas;
  areas.SetDefaults();
  ASSERT_EQ(areas.SetRouteLink("@332/100,old,h", 2), 0);
  ASSERT_EQ(areas.SetRouteLink("@2:332/100,new,c", 2), 0);
  ASSERT_EQ(areas.record().linkCount, 1);
  EXPECT_EQ(areas.FormatRouteLink(0), "@2:332/100,NEW,C");
  // Another zone is another node.
  ASSERT_EQ(areas.SetRouteLink("@1:332/100,pw,h", 2), 0);
  EXPECT_EQ(areas.record().linkCount, 2);
  std::string pwd, flags;
  EXPECT_EQ(areas.GetRouteLink("332/100", 2, pwd, flags), 1);
  EXPECT_EQ(pwd, "NEW");
  EXPECT_EQ(flags, "C");
  EXPECT_EQ(areas.GetRouteLink("332/101", 2, pwd, flags), 0);
}

// Fifty links fill the record: a new address then gets -20, while an existing one can still be
// replaced. An index past the count formats as "".
TEST(RouteLink, FiftyFirstLinkIsRefused) {
  NodeDir node;
  AreaList areas;
  areas.SetDefaults();
  for (int i = 1; i <= 50; ++i) {
    ASSERT_EQ(areas.SetRouteLink("@2:332/" + std::to_string(i) + ",p,h", 2), 0) << i;
  }
  EXPECT_EQ(areas.SetRouteLink("@2:332/51,p,h", 2), -20);
  EXPECT_EQ(areas.SetRouteLink("@2:332/50,q,c", 2), 0);  // replacing still works
  EXPECT_EQ(areas.record().linkCount, 50);
  EXPECT_EQ(areas.FormatRouteLink(49), "@2:332/50,Q,C");
  EXPECT_EQ(areas.FormatRouteLink(50), "");
}

// The leading '@' is optional and a miss returns 0. Removing the first link moves the others down
// and empties the freed slot.
TEST(RouteLink, RemoveSkipsTheTypeCharacterAndShiftsDown) {
  NodeDir node;
  AreaList areas;
  areas.SetDefaults();
  for (const char* l : {"@2:332/1,a,h", "@2:332/2,b,h", "@2:332/3,c,h"}) {
    ASSERT_EQ(areas.SetRouteLink(l, 2), 0);
  }
  EXPECT_EQ(areas.RemoveRouteLink("@2:332/9", 2), 0);
  EXPECT_EQ(areas.RemoveRouteLink("@332/1", 2), 1);
  ASSERT_EQ(areas.record().linkCount, 2);
  EXPECT_EQ(areas.FormatRouteLink(0), "@2:332/2,B,H");
  EXPECT_EQ(areas.FormatRouteLink(1), "@2:332/3,C,H");
  EXPECT_TRUE(areas.record().links[2].address.empty());
  EXPECT_EQ(areas.RemoveRouteLink("2:332/3", 2), 1);
  EXPECT_EQ(areas.record().linkCount, 1);
}

// A 2936-byte record holds the tag at 0, the path at 20 and the description at 80. Level, flag,
// no-dupe and group bytes sit at 130–133 and the link count as 16 bits at 134. Links are 56 bytes
// each from 136, with the password at +25 and the flags at +41.
TEST(AreaRecordBytes, ParsedAreaIsWrittenAtTheDocumentedOffsets) {
  NodeDir node;
  {
    AreaList areas;
    areas.SetDefaults();
    ASSERT_EQ(areas.ParseAreaLine("$files,/srv/files/,All files,20,S,C,k"), 102);
    ASSERT_EQ(areas.SetRouteLink("@2:332/100,secret,hc&", 2), 0);
    ASSERT_EQ(areas.SetRouteLink("@2:332/200.1,x,n", 2), 0);
    ASSERT_EQ(areas.AppendRecord(), 0);
  }
  RecordBytes want(2936);
  want.Text(0, "FILES").Text(20, "/srv/files").Text(80, "All files");
  want.U8(130, 20).Text(131, "S").Text(132, "C").Text(133, "K").U16(134, 2);
  want.Text(136, "2:332/100").Text(136 + 25, "SECRET").Text(136 + 41, "HC&");
  want.Text(192, "2:332/200.1").Text(192 + 25, "X").Text(192 + 41, "N");
  const std::string file = node.Get("AREAS.KTB");
  EXPECT_EQ(file.substr(0, 34), testing::RecordFileHeader("AREAS.KTB", 2936, 1));
  EXPECT_EQ(RecordAt(file, 2936, 0), want.str());
}

// A list that was never parsed into holds the built-in defaults and reports its record as deleted.
TEST(AreaDefaults, AreTheDocumentedOnes) {
  NodeDir node;
  AreaList areas;
  EXPECT_EQ(areas.record().flag, 'D');
  EXPECT_EQ(areas.record().noDupe, 'I');
  EXPECT_EQ(areas.record().group, '0');
  EXPECT_EQ(areas.record().linkCount, 0);
  EXPECT_TRUE(areas.IsDeleted());
}

}  // namespace
}  // namespace ktb
