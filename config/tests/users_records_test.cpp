/*
 * Tests how UserList parses comma-separated user lines and adm entries, where the return code
 * names the first field that fails. It also checks the stored normalizations, the defaults, the
 * 822-byte USERS.KTB record layout, bounded reads of full-width fields, and lookups by name and
 * address. Each parse case starts from SetDefaults, so no earlier line leaks into the next case.
 */
#include "config/users.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/record_bytes.h"

namespace ktb {
namespace {

using testing::NodeDir;
using testing::RecordAt;
using testing::RecordBytes;

// This line has nine fields, with a doubled blank in the name and lower-case letters that the
// parser normalizes.
constexpr char kGoodUser[] = "2:332/100,John  Doe,secret,100,50,n,5,1000,hc";

struct ParseCase {
  const char* line;
  int result;
};

TEST(UserLine, AcceptsAndRejectsFieldByField) {
  NodeDir node;
  UserList users;
  const std::string name35(35, 'n'), name36(36, 'n');
  const std::string pwd24(24, 'p'), pwd25(25, 'p');
  // A field count other than 9 or 12 returns -1; otherwise the result is the number of the first
  // bad field, for example 4 for a level outside 0..255 and 8 for maxKb outside 0..32767.
  const std::vector<ParseCase> cases = {
      {kGoodUser, 0},
      {"2:332/100,a,b,1,1,N,1,1", -1},                       // 8 fields
      {"2:332/100,a,b,1,1,N,1,1,N,0", -1},                   // 10
      {"2:332/100,a,b,1,1,N,1,1,N,0,N", -1},                 // 11
      {"2:332/100,a,b,1,1,N,1,1,N,0,N,P,X", -1},             // 13
      {"nonsense,a,b,1,1,N,1,1,N", 1},
      {"2:332/100.1@fidonetxxxxxx,a,b,1,1,N,1,1,N", 1},      // 25 characters
      {"2:332/100.1@fidonetxxxxx,a,b,1,1,N,1,1,N", 0},       // 24
      {"332/100,a,b,1,1,N,1,1,N", 0},
      {"1,a,b,1,1,N,1,1,N", 1},
      {"256,a,b,256,1,N,1,1,N", 1},
      {"2:1/1,a,b,256,1,N,1,1,N", 4},
      {"2:1/1,a,b,-1,1,N,1,1,N", 4},
      {"2:1/1,a,b,abc,1,N,1,1,N", 0},                        // not a number reads 0
      {"2:1/1,a,b,255,256,N,1,1,N", 5},
      {"2:1/1,a,b,1,1,,1,1,N", 6},
      {"2:1/1,a,b,1,1,D,1,1,N", 6},
      {"2:1/1,a,b,1,1,x,1,1,N", 6},
      {"2:1/1,a,b,1,1,s,1,1,N", 0},
      {"2:1/1,a,b,1,1,Undesired,1,1,N", 0},                  // the first letter counts
      {"2:1/1,a,b,1,1,N,101,1,N", 7},
      {"2:1/1,a,b,1,1,N,100,1,N", 0},
      {"2:1/1,a,b,1,1,N,1,-1,N", 8},
      {"2:1/1,a,b,1,1,N,1,32768,N", 8},
      {"2:1/1,a,b,1,1,N,1,32767,N", 0},
      {"2:1/1,a,b,1,1,N,1,1,X", 9},
      {"2:1/1,a,b,1,1,N,1,1,NHCID", 9},                      // 5 letters: too long
      {"2:1/1,a,b,1,1,N,1,1,nhci", 0},
      {"2:1/1,a,b,1,1,N,1,1,", 0},
      {"2:1/1,a,b,1,1,N,1,1,N,a1a0,hc&*09,pw", 0},
      {"2:1/1,a,b,1,1,N,1,1,N,0,Q,pw", 11},
      {"2:1/1,a,b,1,1,N,1,1,N,0,HHHHHHHHHHHHHHH,pw", 11},    // 15 letters
      {"2:1/1,a,b,1,1,N,1,1,N,0,HHHHHHHHHHHHHH,pw", 0},      // 14
      {"2:1/1,a,b,1,1,N,1,1,N,0,H,PPPPPPPPPPPPPPPP", 12},    // 16
  };
  // SetDefaults resets the current record before every case.
  for (const ParseCase& c : cases) {
    users.SetDefaults();
    EXPECT_EQ(users.ParseUserLine(c.line), c.result) << c.line;
  }
  users.SetDefaults();
  EXPECT_EQ(users.ParseUserLine("2:1/1," + name35 + ",b,1,1,N,1,1,N"), 0);
  EXPECT_EQ(users.ParseUserLine("2:1/1," + name36 + ",b,1,1,N,1,1,N"), 2);
  EXPECT_EQ(users.ParseUserLine("2:1/1,a," + pwd24 + ",1,1,N,1,1,N"), 0);
  EXPECT_EQ(users.ParseUserLine("2:1/1,a," + pwd25 + ",1,1,N,1,1,N"), 3);
}

TEST(UserLine, StoresTheFieldsAsTheRulesSay) {
  NodeDir node;
  UserList users;
  users.SetDefaults();
  // The name is normalized to single blanks, the flag and the message and tic flags are
  // upper-cased, and the tic groups are upper-cased, sorted and stripped of duplicates, so "za1a0"
  // becomes "01AZ".
  ASSERT_EQ(users.ParseUserLine("332/100,  John   Doe ,Secret,100,50,p,5,1000,hc,za1a0,h&*2,tic"),
            0);
  const UserRecord& u = users.record();
  EXPECT_EQ(u.address, "332/100");
  EXPECT_EQ(u.name, "John Doe");
  EXPECT_EQ(u.password, "Secret");  // as typed
  EXPECT_EQ(u.clvl, 100);
  EXPECT_EQ(u.alvl, 50);
  EXPECT_EQ(u.flag, 'P');
  EXPECT_EQ(u.maxMsg, 5);
  EXPECT_EQ(u.maxKb, 1000);
  EXPECT_EQ(u.msgFlags, "HC");
  EXPECT_EQ(u.ticGroups, "01AZ");
  EXPECT_EQ(u.ticFlags, "H&*2");
  EXPECT_EQ(u.ticPassword, "TIC");
}

TEST(UserLine, NineFieldsLeaveTheTicFieldsAlone) {
  NodeDir node;
  UserList users;
  users.SetDefaults();
  // A twelve-field line first sets the tic fields, and the nine-field line after it, with no reset
  // between, must keep them.
  ASSERT_EQ(users.ParseUserLine("2:1/1,a,b,1,1,N,1,1,N,AB,HT,OLD"), 0);
  ASSERT_EQ(users.ParseUserLine("2:1/2,c,d,2,2,S,2,2,C"), 0);
  EXPECT_EQ(users.record().address, "2:1/2");
  EXPECT_EQ(users.record().ticGroups, "AB");
  EXPECT_EQ(users.record().ticFlags, "HT");
  EXPECT_EQ(users.record().ticPassword, "OLD");
}

TEST(UserLine, RejectedLineStoresNothing) {
  NodeDir node;
  UserList users;
  users.SetDefaults();
  ASSERT_EQ(users.ParseUserLine(kGoodUser), 0);
  // Field 9 fails, and the record keeps every value from the line before.
  EXPECT_EQ(users.ParseUserLine("2:9/9,Other,x,1,1,N,1,1,Q"), 9);
  EXPECT_EQ(users.record().address, "2:332/100");
  EXPECT_EQ(users.record().name, "John Doe");
}

TEST(UserLine, FormatWritesTheTicPartWhenAnyTicFieldIsSet) {
  NodeDir node;
  UserList users;
  users.SetDefaults();
  ASSERT_EQ(users.ParseUserLine(kGoodUser), 0);
  // With no tic field set, the line is written with nine fields only.
  EXPECT_EQ(users.FormatUserLine(), "2:332/100,John Doe,secret,100,50,N,5,1000,HC");
  ASSERT_EQ(users.ParseUserLine("2:332/100,John Doe,secret,100,50,N,5,1000,HC,b0,H,PW"), 0);
  EXPECT_EQ(users.FormatUserLine(), "2:332/100,John Doe,secret,100,50,N,5,1000,HC,0B,H,PW");
  ASSERT_EQ(users.ParseUserLine("2:332/100,John Doe,secret,100,50,N,5,1000,HC,,H,"), 0);
  // Set to only the tic flags, the line still writes all three tic fields, leaving groups and
  // password empty.
  EXPECT_EQ(users.FormatUserLine(), "2:332/100,John Doe,secret,100,50,N,5,1000,HC,,H,");
}

TEST(UserDefaults, AreTheDocumentedOnes) {
  NodeDir node;
  UserList users;
  const UserRecord& u = users.record();
  EXPECT_EQ(u.msgFlags, "N");
  EXPECT_EQ(u.flag, 'D');
  EXPECT_EQ(u.maxMsg, 1);
  EXPECT_EQ(u.shellState, 'N');
  EXPECT_EQ(u.admCount, 0);
  // The default flag is 'D', which IsDeleted reports as deleted.
  EXPECT_TRUE(users.IsDeleted());
}

TEST(AdmEntry, AcceptsAndRejects) {
  NodeDir node;
  UserList users;
  // -1 means no level given, -2 means too many fields, 1 means a tag over 20 characters, and 2
  // means a level outside 0..255.
  const std::vector<ParseCase> cases = {
      {"files,100", 0},
      {"files", -1},
      {"", -1},
      {"files,1,2", -2},
      {"ABCDEFGHIJKLMNOPQRSTU,1", 1},  // 21 characters
      {"ABCDEFGHIJKLMNOPQRST,1", 0},   // 20
      {"files,256", 2},
      {"files,-1", 2},
  };
  for (const ParseCase& c : cases) {
    users.SetDefaults();
    EXPECT_EQ(users.SetAdmEntry(c.line), c.result) << c.line;
  }
}

TEST(AdmEntry, UpdatesByTagAndStopsAtTwentyFive) {
  NodeDir node;
  UserList users;
  users.SetDefaults();
  ASSERT_EQ(users.SetAdmEntry("FILES,100"), 0);
  users.record().adm[0].packStamp = 1234;
  // Tags match without regard to case, and changing a level clears packStamp.
  ASSERT_EQ(users.SetAdmEntry("files,200"), 0);  // same tag in lower case
  EXPECT_EQ(users.record().admCount, 1);
  EXPECT_EQ(users.record().adm[0].clvl, 200);
  EXPECT_EQ(users.record().adm[0].packStamp, 0u);  // reset by a change
  for (int i = 1; i < 25; ++i) ASSERT_EQ(users.SetAdmEntry("A" + std::to_string(i) + ",1"), 0);
  EXPECT_EQ(users.record().admCount, 25);
  // When all 25 slots are full, a new tag returns -30 and is not added.
  EXPECT_EQ(users.SetAdmEntry("ONEMORE,1"), -30);
  EXPECT_EQ(users.SetAdmEntry("a7,9"), 0);  // an existing tag still updates
  EXPECT_EQ(users.record().adm[7].clvl, 9);
}

TEST(AdmEntry, RemoveMovesTheFollowingSlotsDown) {
  NodeDir node;
  UserList users;
  users.SetDefaults();
  for (const char* t : {"A,1", "B,2", "C,3"}) ASSERT_EQ(users.SetAdmEntry(t), 0);
  // The return value counts removed entries, so a tag that is not present gives 0.
  EXPECT_EQ(users.RemoveAdmEntry("x"), 0);
  EXPECT_EQ(users.RemoveAdmEntry("a"), 1);
  ASSERT_EQ(users.record().admCount, 2);
  EXPECT_EQ(users.FormatAdmEntry(0), "%B,2");
  EXPECT_EQ(users.FormatAdmEntry(1), "%C,3");
  EXPECT_EQ(users.FormatAdmEntry(2), "");
  // An index outside 0..admCount-1 formats as an empty string.
  EXPECT_EQ(users.FormatAdmEntry(-1), "");
  EXPECT_TRUE(users.record().adm[2].tag.empty());  // no stale copy left behind
}

TEST(UserRecordBytes, ParsedUserIsWrittenAtTheDocumentedOffsets) {
  NodeDir node;
  {
    UserList users;
    users.SetDefaults();
    ASSERT_EQ(users.ParseUserLine("2:332/100,John Doe,secret,100,50,S,5,1000,HC,a1a0,h&,tic"),
              0);
    ASSERT_EQ(users.SetAdmEntry("FILES,120"), 0);
    ASSERT_EQ(users.SetAdmEntry("ABCDEFGHIJKLMNOPQRST,7"), 0);
    ASSERT_EQ(users.AppendRecord(), 0);
  }
  // One user record is 822 bytes: address at 0, name at 25, password at 61, levels at 86 and 87,
  // flag at 88, two 16-bit limits at 89 and 91, flag and tic fields from 93, shell state at 169,
  // adm count at 170, and 26-byte adm slots from 172, each with its level 20 bytes past the tag.
  RecordBytes want(822);
  want.Text(0, "2:332/100").Text(25, "John Doe").Text(61, "secret");
  want.U8(86, 100).U8(87, 50).Text(88, "S").U16(89, 5).U16(91, 1000);
  want.Text(93, "HC").Text(98, "01A").Text(138, "H&").Text(153, "TIC").Text(169, "N");
  want.U16(170, 2);
  want.Text(172, "FILES").U8(172 + 20, 120);
  want.Text(198, "ABCDEFGHIJKLMNOPQRST").U8(198 + 20, 7);  // 20 characters, no NUL
  const std::string file = node.Get("USERS.KTB");
  // The file starts with a 34-byte header holding the file name, the record size and the record
  // count.
  EXPECT_EQ(file.substr(0, 34), testing::RecordFileHeader("USERS.KTB", 822, 1));
  EXPECT_EQ(RecordAt(file, 822, 0), want.str());
}

TEST(UserRecordBytes, FullWidthFieldsReadBackBounded) {
  NodeDir node;
  RecordBytes rec(822);
  rec.Text(0, std::string(25, '1')).Text(25, std::string(36, 'N')).Text(61, std::string(25, 'P'));
  // Text fields here fill their whole width with no terminating NUL, to check that each read stops
  // at the field size.
  rec.Text(88, "N").U16(170, 99);  // a count beyond 25 is bounded
  for (int i = 0; i < 25; ++i) rec.Text(172 + i * 26, std::string(20, static_cast<char>('A' + i)));
  node.Put("USERS.KTB", testing::RecordFileHeader("USERS.KTB", 822, 1) + rec.str());
  UserList users;
  ASSERT_EQ(users.ReadRecord(0), 0);
  EXPECT_EQ(users.record().address, std::string(25, '1'));
  EXPECT_EQ(users.record().name, std::string(36, 'N'));
  EXPECT_EQ(users.record().password, std::string(25, 'P'));
  EXPECT_EQ(users.record().admCount, 25);
  // Slot 24 is written with the letter 'A'+24, and its level byte was never set, so it reads 0.
  EXPECT_EQ(users.record().adm[24].tag, std::string(20, 'Y'));
  EXPECT_EQ(users.record().adm[24].clvl, 0);
}

TEST(UserLookups, FindByNameAndAddress) {
  NodeDir node;
  UserList users;
  users.SetDefaults();
  ASSERT_EQ(users.ParseUserLine(kGoodUser), 0);
  ASSERT_EQ(users.AppendRecord(), 0);
  std::string name = "john doe", addr = "2:332/100";
  // The name matches without regard to case, and the first record is index 0.
  EXPECT_EQ(users.FindByLookups(name, addr), 0);
  users.record().flag = 'D';
  ASSERT_EQ(users.WriteRecord(0), 0);
  // Once the record has been rewritten with flag D, the name lookup no longer finds it.
  EXPECT_EQ(users.FindByLookup1(std::string_view("JOHN DOE")), -1);
}

}  // namespace
}  // namespace ktb
