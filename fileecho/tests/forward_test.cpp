// Forwarding: which links get the file, with which flavour, our address, password and
// seen-bys, and the bytes of the TICs that go with it, read back from the BinkleyTerm
// flow files the mailer would read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileecho/file_router.h"
#include "fileecho/forward.h"
#include "fileecho/tests/echo_node.h"
#include "config/files.h"
#include "platform/ascii.h"
#include "platform/clock.h"

namespace ktb {
namespace {

using testing::Dos;
using testing::EchoNode;
using testing::Entries;
using testing::Lines;
using testing::SplitDosLines;

// Installed as the clock by the Forwarding constructor, so every Path stamp the router writes
// carries this value and the expected TIC bytes can be compared exactly.
std::time_t FixedNow() { return 788927400; }  // Sun Jan  1 02:30:00 1995 UTC

class Forwarding : public EchoNode {
 public:
  // utc_ is set up in the initialiser before the clock hook goes in, and the destructor hands
  // nullptr back to SetClock when the fixture ends.
  Forwarding() : utc_("UTC0") { SetClock(FixedNow); }
  ~Forwarding() { SetClock(nullptr); }

  // The flow file of a node of net 332 in the outbound ("" when there is none).
  std::string Flow(int node, char flavour) const {
    // Net and node each become four hex digits, and the flavour letter starts the extension: node
    // 300 with 'c' gives bink/014c012c.clo, since 332 is 0x14c and 300 is 0x12c.
    return Get(FormatText("bink/014c%04x.%clo", node, flavour));
  }
  // The TIC named by a flow file's second line ("^" and its path).
  std::string TicOf(const std::string& flow) const {
    // The first line names the sent file. The second, when it starts with '^', holds the TIC path,
    // which is read raw once the '^' is dropped. Any other shape yields an empty string.
    const Lines lines = SplitDosLines(flow);
    if (lines.size() < 2 || lines[1].empty() || lines[1][0] != '^') return {};
    return testing::ReadRaw(lines[1].substr(1));
  }
  std::string AreaFile() const { return path() + "/areas/files/GOOD.ZIP"; }

 private:
  testing::ScopedTimeZone utc_;
};

TEST(ForwardFile, LinkFlagsDecideWhoGetsWhatAndEveryTicListsAllTargets) {
  Forwarding node;
  node.Area("$FILES,areas/files,Files,0,N,I,0",
            {"@2:332/200,SECRET,*",  // the sender: in the Path
             "@2:332/300,P3,C",      // crash
             "@2:332/400,P4,&",      // no files
             "@2:332/500,P5,TH",     // hold, the file without a TIC
             "@2:332/600,p6,S2",     // tiny seen-bys, Alias 2 (another zone)
             "@2:332/700,P7,D15",    // direct, the highest digit: Alias 5
             "@2:332/800,P8,I9",     // immediate; 9 selects nothing
             "@2:332/900,P9,3",      // Alias 3 is not set: the main address
             "@2:332/950,P95,N"});   // already in the seen-bys
  node.Put("in/GOOD.ZIP", "123456789");
  node.Put("in/A.TIC", Dos({"Area FILES", "File GOOD.ZIP", "Crc CBF43926", "Pw SECRET",
                            "Origin 2:332/50", "From 2:332/200", "Desc Good file", "Magic keep",
                            "Path 2:332/50 1 x", "Path 2:332/200 2 y", "Seenby 2:332/200 950"}));
  RunFileRouter(node.config(), node.settings, node.mail);

  const std::string file = node.AreaFile();
  // There are six flow files by hex node number: 300 and 800 as crash (so the immediate flag also
  // ends in .clo), 500 hold, 700 direct, and 600 and 900 normal. The sender 200, the no-files link
  // 400 and 950, already in the seen-bys, get none.
  EXPECT_EQ(Entries(node / "bink"), (Lines{"014c012c.clo", "014c01f4.hlo", "014c0258.flo",
                                           "014c02bc.dlo", "014c0320.clo", "014c0384.flo"}))
      << node.Log();
  EXPECT_EQ(SplitDosLines(node.Flow(500, 'h')), (Lines{file}));
  for (const auto& [n, flavour] : std::vector<std::pair<int, char>>{{300, 'c'}, {600, 'f'}, {700, 'd'}, {800, 'c'}, {900, 'f'}}) {
    const Lines flow = SplitDosLines(node.Flow(n, flavour));
    ASSERT_EQ(flow.size(), 2u) << n;
    EXPECT_EQ(flow[0], file) << n;
    // rfind at position 0 only tests that the TIC line starts with '^', the out directory and the
    // name prefix; the counter part of the name is not checked.
    EXPECT_EQ(flow[1].rfind("^" + node.path() + "/out/KTB", 0), 0u) << n;
  }
  const std::string path = "Path 2:332/50 1 x\r\nPath 2:332/200 2 y\r\n";
  const std::string head = "Area FILES\r\nFile GOOD.ZIP\r\nCrc CBF43926\r\n";
  const std::string created = "Created by KTB V3.10, the KTB file-area robot and file-echo processor\r\n";
  // Every TIC lists the same link seen-bys, one per line: the sender, each target and 950, but not
  // the no-files link 400. The incoming Magic line comes after them.
  const std::string others = "Seenby 2:332/200\r\nSeenby 2:332/300\r\nSeenby 2:332/500\r\n"
                             "Seenby 2:332/600\r\nSeenby 2:332/700\r\nSeenby 2:332/800\r\n"
                             "Seenby 2:332/900\r\nSeenby 2:332/950\r\nMagic keep\r\n";
  // Ours and the aliases of our zone; the main address only when it is the one used.
  const std::string mainSeenBys = "Seenby 2:332/100\r\nSeenby 2:332/101\r\nSeenby 2:332/105\r\n";
  const std::string aliasSeenBys = "Seenby 2:332/101\r\nSeenby 2:332/105\r\n";
  const std::string stamp = " 788927400 Sun Jan  1 02:30:00 1995 GMT+1\r\n";
  // Link 300 gets its own password P3 rather than the incoming SECRET. Our main address serves as
  // From and as the new Path entry, and our seen-bys come ahead of the links'.
  EXPECT_EQ(node.TicOf(node.Flow(300, 'c')),
            head + "Pw P3\r\n" + created + "Origin 2:332/50\r\nFrom 2:332/100\r\nDesc Good file\r\n" +
                path + "Path 2:332/100" + stamp + mainSeenBys + others);
  // With S2, the From, Path and seen-bys use the other-zone alias 1:105/1. Tiny seen-bys put
  // everything on one line, write zone and net only when they change, and leave out our zone-2
  // addresses.
  EXPECT_EQ(node.TicOf(node.Flow(600, 'f')),
            head + "Pw P6\r\n" + created + "Origin 2:332/50\r\nFrom 1:105/1\r\nDesc Good file\r\n" +
                path + "Path 1:105/1" + stamp +
                "Seenby 1:105/1 2:332/200 300 500 600 700 800 900 950\r\nMagic keep\r\n");
  // D15 picks alias 5, 2:332/105; since the main address is not the one used, only the zone-2
  // aliases head the seen-bys.
  EXPECT_EQ(node.TicOf(node.Flow(700, 'd')),
            head + "Pw P7\r\n" + created + "Origin 2:332/50\r\nFrom 2:332/105\r\nDesc Good file\r\n" +
                path + "Path 2:332/105" + stamp + aliasSeenBys + others);
  // Links 800 (digit 9) and 900 (Alias 3 unset) both fall back to the main address; their
  // passwords P8 and P9 follow from n / 100.
  for (const auto& [n, flavour] : std::vector<std::pair<int, char>>{{800, 'c'}, {900, 'f'}}) {
    const std::string tic = node.TicOf(node.Flow(n, flavour));
    EXPECT_NE(tic.find("\r\nFrom 2:332/100\r\n"), std::string::npos) << n << tic;
    EXPECT_NE(tic.find(FormatText("\r\nPw P%d\r\n", n / 100)), std::string::npos) << n << tic;
  }
  EXPECT_TRUE(node.Logged("FileRouter: routing file areas/files/GOOD.ZIP to 2:332/700..."));
  EXPECT_FALSE(node.Logged("FileRouter: routing file areas/files/GOOD.ZIP to 2:332/200..."));
}

TEST(ForwardFile, ThreeLinksEachSeeAllThreeAndAnUnsetOriginBecomesOurs) {
  Forwarding node;
  node.Area("$FILES,areas/files,Files,0,N,I,0", {"@2:332/1,A,N", "@2:332/2,B,N", "@2:332/3,C,N"});
  node.Put("areas/files/GOOD.ZIP", "123456789");
  TicFile tic(2, "GMT+1");
  tic.area = "FILES";
  tic.file = "GOOD.ZIP";
  // No Origin, From, Path or seen-bys are set, so ForwardFile has to fill Origin with our main
  // address.
  ForwardFile(node.config(), node.mail, tic, "areas/files/GOOD.ZIP", "FILES");
  for (int n = 1; n <= 3; ++n) {
    const std::string t = node.TicOf(node.Flow(n, 'f'));
    EXPECT_NE(t.find("\r\nOrigin 2:332/100\r\nFrom 2:332/100\r\n"), std::string::npos) << t;
    EXPECT_NE(t.find("Seenby 2:332/1\r\nSeenby 2:332/2\r\nSeenby 2:332/3\r\n"), std::string::npos) << t;
  }
  // After the call, the TicFile's area and seen-bys are cleared, while the default zone and zone
  // label given to its constructor remain.
  EXPECT_TRUE(tic.area.empty());
  EXPECT_TRUE(tic.seenBy.items.empty());
  EXPECT_EQ(tic.defaultZone, 2);
  EXPECT_EQ(tic.timeZone, "GMT+1");
}

TEST(ForwardFile, TheSenderNeverGetsItsFileBackEvenWhenItListedItselfNowhere) {
  Forwarding node;
  node.Area("$FILES,areas/files,Files,0,N,I,0", {"@2:332/1,A,*", "@2:332/2,B,N"});
  node.Put("areas/files/GOOD.ZIP", "123456789");
  TicFile tic(2, "");
  tic.area = "FILES";
  tic.file = "GOOD.ZIP";
  // The sender appears only as From and in no Path or Seenby line, yet it is still left out, so
  // only node 2 gets a flow file.
  ASSERT_TRUE(ParseAddress(tic.from, "2:332/1"));
  ForwardFile(node.config(), node.mail, tic, "areas/files/GOOD.ZIP", "FILES");
  EXPECT_EQ(Entries(node / "bink"), (Lines{"014c0002.flo"}));
}

// Base 36 as NewTicName writes its names.
std::string TicName(uint32_t counter) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[counter % 36]);
    counter /= 36;
  } while (counter != 0);
  digits = "00000" + digits;
  return "KTB" + digits.substr(digits.size() - 5) + ".TIC";
}

// This inverts TicName for upper-case digits: "1A" gives 1*36+10 = 46.
uint32_t Base36Value(const std::string& text) {
  uint32_t v = 0;
  for (char c : text) v = v * 36 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
  return v;
}

TEST(ForwardFile, APendingTicIsNeverOverwritten) {
  Forwarding node;
  node.Area("$FILES,areas/files,Files,0,N,I,0", {"@2:332/1,A,N"});
  node.Put("areas/files/GOOD.ZIP", "123456789");
  // Characters 3 to 7 of a fresh name are its base-36 counter; the test expects each later name to
  // take the next value.
  const uint32_t last = Base36Value(NewTicName("2:332/100", 2).substr(3, 5));
  // The next names are taken by TICs still waiting for the mailer (one in lower case).
  node.Put("out/" + TicName(last + 1), "PENDING 1");
  // A lower-case copy of a name must still block that name, so the name check has to ignore case.
  std::string lower = TicName(last + 2);
  for (char& c : lower) c = AsciiLower(c);
  node.Put("out/" + lower, "PENDING 2");
  TicFile tic(2, "");
  tic.area = "FILES";
  tic.file = "GOOD.ZIP";
  ForwardFile(node.config(), node.mail, tic, "areas/files/GOOD.ZIP", "FILES");
  EXPECT_EQ(node.Get("out/" + TicName(last + 1)), "PENDING 1");
  EXPECT_EQ(node.Get("out/" + lower), "PENDING 2");
  // Both pending TICs keep their bytes, and the new TIC takes last + 3, the first counter whose
  // name is free in either case.
  EXPECT_EQ(SplitDosLines(node.Flow(1, 'f')).at(1), "^" + node.path() + "/out/" + TicName(last + 3));
}

TEST(OwnAddressFor, TheHighestDigitUpToFivePicksTheAlias) {
  address main;
  ASSERT_TRUE(ParseAddress(main, "2:332/100"));
  const std::array<std::string, 5> aliases = {"2:332/101", "332/102", "", "bad", "3:1/5"};
  struct Case {
    std::string flags, own;
  };
  // The highest digit from 1 to 5 in the flags picks the alias, so "51" and "15" both give alias
  // 5, and "19" gives alias 1 because 9 is ignored. An empty or unparsable alias (3 and 4), a 0 or
  // no digit gives the main address. "332/102" gets zone 2, the zone passed last.
  const std::vector<Case> cases = {
      {"", "2:332/100"},      {"0", "2:332/100"},       {"1", "2:332/101"},
      {"2C", "2:332/102"},    {"3", "2:332/100"},       {"4", "2:332/100"},
      {"51", "3:1/5"},        {"15", "3:1/5"},          {"9", "2:332/100"},
      {"19", "2:332/101"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatAddress(OwnAddressFor(c.flags, main, aliases, 2), 5), c.own) << c.flags;
}

}  // namespace
}  // namespace ktb
