// Macros, texts, InfoNet areas and announcements: parsers, formats and record bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/announcements.h"
#include "config/infonet_areas.h"
#include "config/macros.h"
#include "tests/support/record_bytes.h"
#include "config/texts.h"

namespace ktb {
namespace {

using testing::NodeDir;
using testing::RecordAt;
using testing::RecordBytes;
using testing::RecordFileHeader;

// A line to parse and the code the parser must return for it.
struct ParseCase {
  std::string line;
  int result;
};

// 0 accepts the line, -1 means too few fields and -2 too many. Codes 1 to 6 name the first bad
// field by position. The name must be under 20 characters and the command under 100 (99 passes).
// The description must be under 50, the redirect flag must be Y or N in any case, and the number
// must be at most 255. The final letter rejects D and an empty value but accepts a.
TEST(MacroLine, AcceptsAndRejects) {
  NodeDir node;
  MacroList macros;
  const std::vector<ParseCase> cases = {
      {"#unz,unzip %f,Unpack,Y,100,N", 0},
      {"#unz,unzip %f,Unpack,Y,100", -1},
      {"#unz,unzip %f,Unpack,Y,100,N,X", -2},
      {"#" + std::string(20, 'M') + ",c,d,Y,1,N", 1},
      {"#m," + std::string(100, 'c') + ",d,Y,1,N", 2},
      {"#m," + std::string(99, 'c') + ",d,Y,1,N", 0},
      {"#m,c," + std::string(50, 'd') + ",Y,1,N", 3},
      {"#m,c,d,x,1,N", 4},
      {"#m,c,d,,1,N", 4},
      {"#m,c,d,n,256,N", 5},
      {"#m,c,d,n,1,D", 6},
      {"#m,c,d,n,1,a", 0},
      {"#m,c,d,n,1,", 6},
  };
  for (const ParseCase& c : cases) {
    // Defaults are restored before each case so a field stored by an earlier line cannot affect
    // the next result.
    macros.SetDefaults();
    EXPECT_EQ(macros.ParseMacroLine(c.line), c.result) << c.line;
  }
}

// The name and one-letter fields are upper-cased; the command and description keep their case. The
// 174-byte record packs name, command and description into 20, 100 and 50 bytes, then the redirect
// letter, one count byte and the last letter at 170 to 172.
TEST(MacroLine, StoresFormatsAndWritesTheDocumentedBytes) {
  NodeDir node;
  {
    MacroList macros;
    EXPECT_EQ(macros.record().redirect, 'Y');
    EXPECT_EQ(macros.record().flag, 'D');
    ASSERT_EQ(macros.ParseMacroLine("#unz,unzip -o %f,Unpack a file,n,100,s"), 0);
    EXPECT_EQ(macros.FormatMacroLine(), "#UNZ,unzip -o %f,Unpack a file,N,100,S");
    ASSERT_EQ(macros.AppendRecord(), 0);
  }
  // The expected record is built from offsets and zero padding, independently of the encoder.
  RecordBytes want(174);
  want.Text(0, "UNZ").Text(20, "unzip -o %f").Text(120, "Unpack a file");
  want.Text(170, "N").U8(171, 100).Text(172, "S");
  const std::string file = node.Get("MACRO.KTB");
  EXPECT_EQ(file.substr(0, 34), RecordFileHeader("MACRO.KTB", 174, 1));
  EXPECT_EQ(RecordAt(file, 174, 0), want.str());
}

// 101 means the line was stored but the named file was not found. The lookup ignores case, so
// info.txt matches INFO.TXT. The number must fit in a byte, and the last letter rejects A but
// accepts r.
TEST(TextLine, AcceptsRejectsAndWarnsAboutAMissingFile) {
  NodeDir node;
  node.Put("INFO.TXT", "hello\r\n");
  TextList texts;
  const std::vector<ParseCase> cases = {
      {"!info,INFO.TXT,About us,10,N", 0},
      {"!info,info.txt,About us,10,N", 0},  // found without regard to case
      {"!info,NOFILE.TXT,About us,10,N", 101},
      {"!info,INFO.TXT,About us,10", -1},
      {"!info,INFO.TXT,About us,10,N,X", -2},
      {"!" + std::string(20, 'T') + ",INFO.TXT,d,1,N", 1},
      {"!t," + std::string(100, 'f') + ",d,1,N", 2},
      {"!t,INFO.TXT," + std::string(50, 'd') + ",1,N", 3},
      {"!t,INFO.TXT,d,256,N", 4},
      {"!t,INFO.TXT,d,1,A", 5},
      {"!t,INFO.TXT,d,1,r", 0},
  };
  for (const ParseCase& c : cases) {
    texts.SetDefaults();
    EXPECT_EQ(texts.ParseTextLine(c.line), c.result) << c.line;
  }
}

TEST(TextLine, StoresFormatsAndWritesTheDocumentedBytes) {
  NodeDir node;
  {
    TextList texts;
    EXPECT_EQ(texts.record().flag, 'D');
    // The file is missing, so the result is 101, yet the fields are stored. The formatted line and
    // the appended record below still carry them.
    ASSERT_EQ(texts.ParseTextLine("!rules,/srv/Rules.txt,The rules,30,r"), 101);
    EXPECT_EQ(texts.FormatTextLine(), "!RULES,/srv/Rules.txt,The rules,30,R");
    ASSERT_EQ(texts.AppendRecord(), 0);
  }
  // 172 bytes: name, file and description at 0, 20 and 120, then the count byte at 170 and the
  // letter at 171.
  RecordBytes want(172);
  want.Text(0, "RULES").Text(20, "/srv/Rules.txt").Text(120, "The rules").U8(170, 30).Text(171, "R");
  const std::string file = node.Get("TEXTS.KTB");
  EXPECT_EQ(file.substr(0, 34), RecordFileHeader("TEXTS.KTB", 172, 1));
  EXPECT_EQ(RecordAt(file, 172, 0), want.str());
}

// Past the four required fields, -1 and -2 flag too few and too many fields. The base letter must
// come from an accepted set (j, q and s pass; X and empty fail). The board must be at most 200 for
// Q and must fit 16 bits for S, and the optional days value must be 0 to 30.
TEST(InfoNetLine, AcceptsAndRejects) {
  NodeDir node;
  InfoNetList infoNet;
  const std::vector<ParseCase> cases = {
      {"?FILEFIND,S,/msg/filefind,0", 0},
      {"?FILEFIND,S,/msg/filefind", -1},
      {"?a,S,p,1,1,AB,TPL,X", -2},
      {"?" + std::string(20, 'n') + ",S,p,0", 1},
      {"?a,X,p,0", 2},
      {"?a,,p,0", 2},
      {"?a,j," + std::string(100, 'p') + ",0", 3},
      {"?a,Q,p,0", 4},
      {"?a,q,p,201", 4},
      {"?a,Q,p,200", 0},
      {"?a,S,p,0", 0},
      {"?a,S,p,32768", 4},  // does not fit the 16-bit field
      {"?a,S,p,1,31", 5},
      {"?a,S,p,1,-1", 5},
      {"?a,S,p,1,30", 0},
      {"?a,S,p,1,30,!!", 0},
  };
  for (const ParseCase& c : cases) {
    // Reset before every case so the optional fields of one line cannot leak into the next.
    infoNet.SetDefaults();
    EXPECT_EQ(infoNet.ParseInfoNetLine(c.line), c.result) << c.line;
  }
}

TEST(InfoNetLine, StoresClearsAndFormats) {
  NodeDir node;
  InfoNetList infoNet;
  EXPECT_EQ(infoNet.record().board, 1);
  EXPECT_EQ(infoNet.record().base, 'D');
  // Groups are upper-cased, sorted and stripped of duplicates ("za1a0" becomes "01AZ"). The
  // template is upper-cased, while the name keeps its case.
  ASSERT_EQ(infoNet.ParseInfoNetLine("?Files,s,/msg/files,0,7,za1a0,announcement"), 0);
  EXPECT_EQ(infoNet.record().name, "Files");  // as typed
  EXPECT_EQ(infoNet.record().base, 'S');
  EXPECT_EQ(infoNet.record().board, 0);
  EXPECT_EQ(infoNet.record().groups, "01AZ");
  EXPECT_EQ(infoNet.record().announceTemplate, "ANNOUNCE");
  EXPECT_EQ(infoNet.FormatInfoNetLine(), "?Files,S,/msg/files,0,7,01AZ,ANNOUNCE");
  // Days, groups and template are cleared by a shorter line.
  ASSERT_EQ(infoNet.ParseInfoNetLine("?Files,m,/msg/files,3"), 0);
  EXPECT_EQ(infoNet.record().days, 0);
  EXPECT_TRUE(infoNet.record().groups.empty());
  EXPECT_TRUE(infoNet.record().announceTemplate.empty());
  EXPECT_EQ(infoNet.FormatInfoNetLine(), "?Files,M,/msg/files,3");
  // An empty groups field is kept as an empty column when a template follows it; a line ending at
  // groups omits the template column.
  ASSERT_EQ(infoNet.ParseInfoNetLine("?Files,m,/msg/files,3,0,,tpl"), 0);
  EXPECT_EQ(infoNet.FormatInfoNetLine(), "?Files,M,/msg/files,3,0,,TPL");
  ASSERT_EQ(infoNet.ParseInfoNetLine("?Files,m,/msg/files,3,0,b"), 0);
  EXPECT_EQ(infoNet.FormatInfoNetLine(), "?Files,M,/msg/files,3,0,B");
}

// 178 bytes: board as a 16-bit value at 120, base letter at 122, days at 123, groups at 125,
// last-announce day at 165 and template at 167.
TEST(InfoNetRecordBytes, ParsedAreaIsWrittenAtTheDocumentedOffsets) {
  NodeDir node;
  {
    InfoNetList infoNet;
    ASSERT_EQ(infoNet.ParseInfoNetLine("?Files,q,/msg/hudson,42,7,a1a0,tpl"), 0);
    // Set by hand only to prove the field lands at 165 in little-endian order.
    infoNet.record().lastAnnounceDay = 0xBEEF;
    ASSERT_EQ(infoNet.AppendRecord(), 0);
  }
  RecordBytes want(178);
  want.Text(0, "Files").Text(20, "/msg/hudson").U16(120, 42).Text(122, "Q").U16(123, 7);
  want.Text(125, "01A").U16(165, 0xBEEF).Text(167, "TPL");
  const std::string file = node.Get("INFONET.KTB");
  EXPECT_EQ(file.substr(0, 34), RecordFileHeader("INFONET.KTB", 178, 1));
  EXPECT_EQ(RecordAt(file, 178, 0), want.str());
}

// AddAnnouncement returns the slot used and writes the new entry with state 'N'. A slot whose
// state is 'D' is reused before the file grows. Too-long values are refused with kAnnounceTooLong
// and add nothing: a name of 20 characters, or an area or template of 30.
TEST(Announcements, AddWritesStateNAndReusesDoneSlots) {
  NodeDir node;
  {
    AnnounceList ann;
    EXPECT_EQ(ann.record().state, 'D');
    EXPECT_EQ(ann.AddAnnouncement("FILE.ZIP", "FILES", "Announce"), 0);
    EXPECT_EQ(ann.AddAnnouncement("OTHER.ZIP", "FILES", "Announce"), 1);
    ASSERT_EQ(ann.ReadRecord(0), 0);
    // Marking slot 0 done on disk makes it the one NEW.ZIP takes, so the count below stays 2.
    ann.record().state = 'D';
    ASSERT_EQ(ann.WriteRecord(0), 0);
    EXPECT_EQ(ann.AddAnnouncement("NEW.ZIP", "UPLOADS", "Other"), 0);
    EXPECT_EQ(ann.AddAnnouncement(std::string(20, 'f'), "A", "B"), kAnnounceTooLong);
    EXPECT_EQ(ann.AddAnnouncement("F", std::string(30, 'a'), "B"), kAnnounceTooLong);
    EXPECT_EQ(ann.AddAnnouncement("F", "A", std::string(30, 'b')), kAnnounceTooLong);
    EXPECT_EQ(ann.count(), 2);
  }
  RecordBytes want(82);
  want.Text(0, "NEW.ZIP").Text(20, "UPLOADS").Text(50, "Other").Text(80, "N");
  const std::string file = node.Get("INFANN.KTB");
  EXPECT_EQ(file.substr(0, 34), RecordFileHeader("INFANN.KTB", 82, 2));
  EXPECT_EQ(RecordAt(file, 82, 0), want.str());
}

}  // namespace
}  // namespace ktb
