// Writes the seed corpora of the harnesses (tests/fuzz/corpus/<harness>/) from the test
// fixtures: files built byte by byte with the builders of tests/support, the demo node's
// script, and bases, record files and lists that this program's own writers made from
// them. Run by hand after a format or a fixture changes:
//   build-fuzz/fuzz/make_seeds tests/fuzz/corpus
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/config_files.h"
#include "config/script.h"
#include "fuzz/base_exercise.h"
#include "fuzz/fuzz_support.h"
#include "msgbase/kludges.h"
#include "msgbase/message_base.h"
#include "platform/clock.h"
#include "tests/support/hudson_bytes.h"
#include "tests/support/jam_bytes.h"
#include "tests/support/record_bytes.h"
#include "tests/support/scratch.h"
#include "tests/support/squish_bytes.h"
#include "tests/support/stored_msg.h"

namespace {

namespace fs = std::filesystem;
using ktb::fuzz::JoinParts;
using ktb::testing::Dos;
using ktb::testing::ReadRaw;
using ktb::testing::ScratchDir;

// Set once in main, before any seed is written, to an absolute path, so Seed still lands in the
// corpus after RecordSeeds changes the current directory.
std::string g_root;

// Each harness gets its own subdirectory; binary mode keeps CR, LF, NUL and 0x1A bytes unchanged,
// and trunc makes a rerun replace an earlier seed of the same name.
void Seed(const std::string& harness, const std::string& name, const std::string& bytes) {
  const fs::path dir = fs::path(g_root) / harness;
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Every line gets the end character, the last one included: {"a", "b"} gives "a\rb\r". CR is the
// default because message text ends its lines with CR; callers pass '\n' for LF-ended seeds.
std::string Lines(const std::vector<std::string>& lines, char end = '\r') {
  std::string out;
  for (const std::string& l : lines) out += l + end;
  return out;
}

// Messages as the robot and other programs write them: a command netmail, an echomail
// with an origin line and charset, a file attach.
std::vector<ktb::Message> SampleMessages() {
  // The echo sample carries its CHRS and PID kludges as ordinary text lines, while origin and tear
  // line go in their own fields, so a writer must place them itself.
  std::vector<ktb::Message> out;
  out.push_back(ktb::fuzz::RobotReport());
  ktb::Message echo;
  echo.from = "Ann Example";
  echo.to = "All";
  echo.subject = "FILEFIND: *.ZIP";
  echo.date.year = 1994;
  echo.date.month = 12;
  echo.date.day = 24;
  echo.orig = {2, 332, 200, 0, ""};
  echo.originText = "The Example BBS";
  ktb::AddLine(echo, "\x01" "CHRS: GERMAN 1");
  ktb::AddLine(echo, "\x01PID: GoldED 2.50");
  ktb::AddLine(echo, "Looking for [uml]ts and \\ backslashes");
  echo.tearLine = "GoldED";
  out.push_back(echo);
  // The file-attach sample starts from the robot report and only changes its subject to a path and
  // sets attribute and extended-flag bits.
  ktb::Message attach = ktb::fuzz::RobotReport();
  attach.subject = "/files/A.ZIP";
  attach.attributes |= 0x0010;
  attach.extFlags = 0x0004;
  out.push_back(attach);
  return out;
}

// directory_iterator gives no fixed order; each file becomes its own seed, so the order only
// decides which is written first.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

// A base of the format written by this program: its files in the order the harness takes.
std::vector<std::string> WrittenBase(char letter, const std::vector<std::string>& extensions) {
  // The scratch directory lives only for this call, so every file is read back into memory before
  // returning.
  ScratchDir dir;
  ktb::BaseLocation where;
  where.letter = letter;
  where.path = letter == 'Q' ? dir.MakeDir("hudson") : dir / "base";
  where.board = 1;
  where.lastreadName = "KTB";
  ktb::Message work;
  ktb::MessageBase base;
  // If the base cannot be opened the result holds no parts at all.
  if (!base.Open(where, work, ktb::kKindNet)) return {};
  for (ktb::Message m : SampleMessages()) base.AppendMessage(m);
  // Deleting message 1 after appending the three samples leaves the seed with a deleted message
  // beside live ones.
  if (base.GoTo(1)) base.DeleteCurrent();
  base.Close();
  std::vector<std::string> parts;
  for (const std::string& ext : extensions)
    parts.push_back(ReadRaw(letter == 'Q' ? where.path + "/" + ext : where.path + ext));
  return parts;
}

void MsgSeeds() {
  ktb::testing::StoredMsg m = ktb::testing::NetmailToNode("Ann Example", "KTB", "SECRET", 332, 200);
  // Adds MSGID and FLAGS kludges, a command line, one CRLF line end among the CR ones, and a tear
  // line.
  m.text += "\x01MSGID: 2:332/200 0badcafe\r\x01" "FLAGS DIR,KFS\rFiles $FILES\r\nStatus\r--- GoldED\r";
  Seed("msg_fido", "command.msg", m.Bytes());
  // A date in the weekday form (two spaces before the day), and a long line ending in 0x8D and LF.
  m.date = "Mon  1 Jan 94 12:34";
  m.text += std::string(250, 'x') + "\x8d\n";
  // The second part becomes the LASTREAD file of the msg_fido harness; std::string with an
  // explicit length keeps its NUL byte.
  Seed("msg_fido", "weekday_date.msg", JoinParts({m.Bytes(), std::string("\x05\x00", 2)}));
  ScratchDir dir;
  ktb::Message work;
  ktb::MessageBase base;
  // The same samples written by this program's own *.MSG writer; each resulting file is seeded
  // with a "written_" prefix.
  if (base.OpenMsg(dir.path(), work, ktb::kKindNet)) {
    for (ktb::Message s : SampleMessages()) base.AppendMessage(s);
    base.Close();
  }
  for (const std::string& name : FilesIn(dir.path())) Seed("msg_fido", "written_" + name, ReadRaw(dir / name));
}

void KludgeSeeds() {
  // The first two bytes are read by the kludges harness as kind and capacity: 0x02 gives kind 2 %
  // 3 = 2, and 0xC8 gives a capacity of 16 + 200 * 40 = 8016; 0xC8 is even, so AddLine gets 0.
  Seed("kludges", "netmail.txt",
       std::string("\x02\xC8") +
           Lines({"\x01INTL 2:332/100 1:105/42", "\x01" "FMPT 7", "\x01TOPT 3", "\x01" "FLAGS DIR,KFS,XMA IMM",
                  "\x01MSGID: 1:105/42.7@fidonet 12345678", "\x01REPLY: 2:332/100 0badcafe",
                  "\x01PID: KTB 3.10", "\x01" "FDN: FILES", "Hello", "SEEN-BY: 332/100", "---", "--- Tear",
                  " * Origin: Somewhere far (1:105/42.7)"}));
  // The explicit length keeps the leading NUL: kind 0, capacity 16 + 48 * 40 = 1936.
  Seed("kludges", "charsets.txt",
       std::string("\x00\x30", 2) +
           Lines({"\x01" "CHRS: SWEDISH 1", "[\\]^`{|}~", "\x01" "CHARSET: LATIN-1 2", "\xe4\xf6\xfc\xdf",
                  "\x01" "CHRS: MAC 2", "\x8a\x9a", "\x01" "CHRS: IBMPC 2", "\x84\x94"}));
  // 0x04 gives kind 4 % 3 = 1 and sets bit 4, so WriteKludges gets true; 0x05 is odd, so AddLine
  // gets 2, and the capacity is 16 + 5 * 40 = 216. These lines end in LF instead of CR.
  Seed("kludges", "echomail.txt",
       std::string("\x04\x05", 2) + Lines({"Text", "", "", "--- GoldED", " * Origin: The BBS (2:332/200)",
                                           "SEEN-BY: 332/100 200"}, '\n'));
}

void DescriptionSeeds() {
  Seed("descriptions", "counters.bbs",
       std::string("\x01\x00\x01\x1F") +
           Dos({"  Header of the list", "  second header line", "FILE1.ZIP    [ 12] First archive",
                "                               >second line", "FILE2.ZIP    [1234] Wide counter",
                " @=>", "NOCOUNT.TXT  Plain", "-----------------------------", "ONLYNAME.ZIP"}) +
           "\x1a");
  Seed("descriptions", "plain.bbs",
       std::string("\x00\x05\x00\x01") + Dos({"FILE1.ZIP  First", "  continued plainly", "",
                                               "README.TXT " + std::string(300, 'r')}));
  Seed("descriptions", "bars.bbs",
       std::string("\x01\x03\x04\x02") + Dos({"A.ZIP [0] one", "  |two", "  |three", "B.ZIP [7] x"}));
}

// Beside the demo script, one line of each kind, plus an unknown keyword and lines that repeat or
// contradict earlier ones.
void ScriptSeeds(const std::string& demo) {
  Seed("config_script", "demo.cfg", demo);
  Seed("config_script", "every_kind.cfg",
       Dos({"; every kind of line", "Address 2:332/100", "Alias 2:332/101", "Alias 1:105/0.7",
            "Sysop The Sysop", "MsgBase J", "DCountForm [  0]", "AddCounter Y", "FBBSType >",
            "FBBSIndent 31", "KindlyPwd PLEASE", "Files 20 N", "Dos 255 S", "Bogus 1 2 3",
            "2:332/200,Ann Example,SECRET,100,100,N,5,1024,N", "%FILES,100", "%DOCS,50",
            "1:105/42.7,Bob,PW,10,10,U,1,0,CH", "$FILES,areas/files,General files,0,N,I,0",
            "@2:332/200,LINKPW,N", "@1:105/42.7,PW2,hc", "$DOCS,docs,Docs,10,N,I,D",
            "#unz,unzip %f,Unpack,Y,100,N", "#Files,x,y,Y,1,N", "!info,INFO.TXT,About us,10,N",
            "?FILEFIND,S,/msg/filefind,0", "@2:1/1,x,y", "%ORPHAN,1"}));
}

// Record files written by this program from the demo script: selector byte, data, index.
void RecordSeeds(const std::string& demo) {
  // ImportConfiguration writes the record files into the current directory, so the scratch
  // directory is made current first and the previous one restored afterwards.
  ScratchDir dir;
  const std::string previous = fs::current_path();
  fs::current_path(dir.path());
  {
    dir.Put("node.cfg", demo + Dos({"#unz,unzip %f,Unpack,Y,100,N", "!info,INFO.TXT,About us,10,N",
                                    "?FILEFIND,S,/msg/filefind,0", "Files 20 N"}));
    // The inner block ends the life of files before the directory is switched back and its record
    // files are read.
    ktb::ConfigFiles files;
    ktb::ImportConfiguration(files, "node.cfg", ktb::ScriptOutput{});
    files.announcements().AddAnnouncement("A.ZIP", "FILES", "FILEFIND");
    files.fileTrack().AddTrackRecord("FILE1.ZIP", "2:332/200", "Ann Example", "FILES", "Requested", "24-12-1994");
    files.release().AddReleaseRecord("NODEDIFF.A01", "NODEDIFF", "NODEDIFF.*", 788227200);
  }
  fs::current_path(previous);
  // In the order of record_file_fuzz.cpp's lists.
  const char* const names[] = {"USERS.KTB", "AREAS.KTB",  "MACRO.KTB",    "TEXTS.KTB",  "INFONET.KTB",
                               "INFANN.KTB", "CMDS.KTB",  "FTRACK.KTB", "FRELEASE.KTB", "GENERAL.KTB"};
  // Byte 0 is the position i, and the names follow the same order as in record_file_fuzz.cpp,
  // which picks its list by data[0] % 10, so each seed opens the list it was written from.
  for (int i = 0; i < 10; ++i) {
    const std::string name = names[i];
    const std::string data = ReadRaw(dir / name);
    // The index name swaps the last character for X, as in USERS.KTB to USERS.KTX, the same rule
    // the harness uses.
    const std::string index = ReadRaw(dir / (name.substr(0, name.size() - 1) + "X"));
    Seed("record_file", name, std::string(1, static_cast<char>(i)) + JoinParts({data, index}));
  }
  // An older, smaller record size: converted on open.
  Seed("record_file", "USERS_small.KTB",
       std::string(1, '\0') + JoinParts({ktb::testing::RecordFileHeader("USERS.KTB", 100, 1) + std::string(100, 'u'), ""}));
}

void BaseSeeds() {
  Seed("jam", "written.jam", JoinParts(WrittenBase('J', {".jhr", ".jdt", ".jdx", ".jlr"})));
  ktb::testing::HandJamBase hand;
  ktb::testing::HandJamMessage m;
  m.attribute = ktb::testing::kJamAttrTypeNet | ktb::testing::kJamAttrEscaped | ktb::testing::kJamAttrPrivate;
  // The numbers are the subfield ids passed to the hand builder as they stand.
  m.subfields = {{0, "2:332/200"}, {1, "2:332/100"}, {2, "Ann Example"}, {3, "KTB"},
                 {4, "2:332/200 0badcafe"}, {6, "SECRET"}, {2000, "CHRS: LATIN-1 2"}, {2003, "XMA"}};
  m.text = "Files $FILES\\5CNEW.ZIP\rType C:\\\\TEMP\r";
  hand.Add(m);
  // A second copy of the same message, this time with the deleted attribute.
  m.attribute |= ktb::testing::kJamAttrDeleted;
  hand.Add(m);
  hand.AddUnusedIndex();
  hand.AddLastread(ktb::testing::JamTextCrc("ktb"), 1, 1, 1);
  Seed("jam", "hand.jam", JoinParts({hand.jhr, hand.jdt, hand.jdx, hand.jlr}));

  Seed("squish", "written.sq", JoinParts(WrittenBase('S', {".sqd", ".sqi", ".sql"})));
  // The leading 0 is the board byte of the hudson harness: 1 + 0 % 200 = 1, the board WrittenBase
  // wrote to.
  Seed("hudson", "written.hudson",
       std::string(1, '\0') + JoinParts(WrittenBase('Q', {"MSGINFO.BBS", "MSGIDX.BBS", "MSGHDR.BBS", "MSGTXT.BBS",
                                                         "MSGTOIDX.BBS", "LASTREAD.BBS"})));
}

void InterpreterSeeds() {
  // Byte 0 chooses the sender: 0x96 is even, so the user gets 'N' and 0x96 is passed as it stands.
  Seed("interpreter", "listings.txt",
       std::string(1, '\x96') + Lines({"Status", "KTB", "Areas", "Files $FILES", "Dir $FILES\\*.ZIP",
                                       "Search *.zip", "SSearch archive", "New $FILES 01-01-90", "GNew 0",
                                       "Texts", "Macros", "Cmds", "Crc $FILES\\FILE1.ZIP", "LinkList"}));
  // 0xFA is also even, giving 'N'; the Edit line is followed by data lines, END and a line after
  // it.
  Seed("interpreter", "changes.txt",
       std::string(1, '\xfa') +
           Lines({"Describe $FILES\\FILE1.ZIP A new|two lines", "Copy $FILES\\*.ZIP $UPLOAD",
                  "Ren $UPLOAD\\FILE1.ZIP OTHER.ZIP", "Move $UPLOAD\\OTHER.ZIP $FILES", "Del $FILES\\README.TXT",
                  "Touch $FILES\\*.*", "DLoad $FILES\\pkz.zip", "Type $FILES\\README.TXT", "Link $FILES",
                  "UnLink $FILES", "Edit $FILES\\NOTE.TXT", "data line", "END", "after the end"}));
  // 0x01 is odd, giving 'P' and 0x01 & 0xFE = 0; the lines end in LF and try a parent-directory
  // path.
  Seed("interpreter", "kindly.txt", std::string(1, '\x01') + Lines({"Help", "Files $files", "Dir $FILES\\..", "Ren $FILES\\FILE1.ZIP ../x", "---"}, '\n'));
}

void FlowSeeds() {
  // Four parts joined; the first has a last line without CRLF, followed by 0x1A.
  Seed("flow", "binkley.flo",
       JoinParts({Dos({"/files/A.ZIP", "^/files/B.ZIP", "#/files/C.ZIP", "~/files/skipped"}) + "/files/D.ZIP\x1a",
                  Dos({"/files/A.ZIP"}), Dos({"README.TXT", "FILES"}),
                  Dos({"N T /FILES/A.ZIP A.ZIP K", "H F README.TXT", "C T /FILES/B.ZIP B.ZIP T"})}));
}

// TICs as other processors write them: every keyword, tiny and plain seen-bys, a held-back
// release, a replaces pattern, lines this system does not know.
void TicSeeds() {
  const std::string full = Dos({"Area NODEDIFF", "File NODEDIFF.A01", "Replaces NODEDIFF.*", "Release 788313600",
                                "Size 123456", "Date 788227200", "Crc CBF43926", "Author Nodelist Keeper",
                                "Pw SECRET", "Created by Other Tic 1.0", "Origin 2:332/200", "From 2:332/200",
                                "To Ann Example, 2:332/100", "Desc The weekly nodelist difference",
                                "LDesc Line one of a long description", "LDesc Line two", "Log Some log line",
                                "App FOO some application line", "Path 2:332/200 788227200 Sat Dec 24 00:00:00 1994",
                                "Seenby 2:332/200", "Seenby 2:332/300.1", "SeenBy 332/400 500 1:105/1",
                                "Unknown keyword line", "Magic NODEDIFF"});
  Seed("tic", "full.tic", full);
  Seed("tic", "colons.tic", Lines({"area:files", "file:good.zip", "desc:A file", "crc:cbf43926", "size:9",
                                   "from:2:332/200@fidonet", "seenby:2:332/200 2:332/201"}, '\n'));
  // Fields far longer than ordinary ones, to reach the parser's length limits.
  Seed("tic", "long.tic", Dos({"Area " + std::string(40, 'A'), "File " + std::string(300, 'F'),
                               "Desc " + std::string(300, 'd'), "Seenby 2:332/" + std::string(70, '9')}));
  // For file_router each TIC is followed by the contents of the file it announces.
  Seed("file_router", "good.tic", JoinParts({Dos({"Area files", "File good.zip", "From 2:332/200", "Pw SECRET",
                                                  "Crc CBF43926", "Desc The good file", "LDesc A long one",
                                                  "Seenby 2:332/200", "Path 2:332/200 788227200 Sat Dec 24"}),
                                             "123456789"}));
  Seed("file_router", "held_back.tic",
       JoinParts({Dos({"Area nodediff", "File good.zip", "Replaces NODEDIFF.*", "Release 4102444800",
                       "From 2:332/200", "Pw secret", "Desc Held back"}),
                  "123456789"}));
  Seed("file_router", "replaces.tic",
       JoinParts({Dos({"Area NODEDIFF", "File GOOD.ZIP", "Replaces good.*", "From 2:332/200", "Pw SECRET",
                       "Desc Replacing", "Seenby 2:332/300"}),
                  "abc"}));
}

// Hatch requests as ktbsetup writes them, and as a sysop might edit one by hand: comments,
// keywords in any case, a statement given twice, a bad line, an overlong description.
void HatchRequestSeeds() {
  Seed("hatch_request", "written.ktr",
       Dos({"Area FILES", "File good.zip", "Replaces GOOD.*", "Release 24-12-94", "Log Hatched by hand",
            "Desc The good file"}));
  // Keywords in mixed case, extra spaces, a description given twice, a line with no keyword and a
  // description of 125 characters.
  Seed("hatch_request", "edited.ktr",
       Lines({"; routed again", "AREA files", "file  good.zip ", "desc first", "Desc second", "nonsense",
              "Desc " + std::string(120, 'd')}, '\n'));
}

void TextValueSeeds() {
  // One text per LF-ended line, as the text_values harness splits its input.
  Seed("text_values", "addresses.txt",
       "2:332/100\n2:332/100.7\n1:105/42.7@fidonet\n332/100\n100\n.7\n2:332/100@verylongdomainname.net.example\n"
       "65535:65535/65535.65535\n-1:-1/-1\n2:332/100 0badcafe\n24-12-94\n31-02-00\n1-1-1\n 12 , 34 ,, 5 \n$FILES\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds <corpus directory>\n");
    return 2;
  }
  // Made absolute before RecordSeeds changes the current directory.
  g_root = fs::absolute(argv[1]).string();
  ktb::SetClock([] { return std::time_t{788227200}; });  // 24-12-1994: seeds never change by themselves
  ktb::fuzz::QuietLog();
  // KTB_SOURCE_DIR is supplied by the build; if the file cannot be read, demo stays empty and the
  // script and record seeds are built without it.
  std::ifstream demoFile(std::string(KTB_SOURCE_DIR) + "/demo/node.cfg", std::ios::binary);
  const std::string demo((std::istreambuf_iterator<char>(demoFile)), std::istreambuf_iterator<char>());
  MsgSeeds();
  KludgeSeeds();
  DescriptionSeeds();
  ScriptSeeds(demo);
  RecordSeeds(demo);
  BaseSeeds();
  InterpreterSeeds();
  FlowSeeds();
  TextValueSeeds();
  TicSeeds();
  HatchRequestSeeds();
  return 0;
}
