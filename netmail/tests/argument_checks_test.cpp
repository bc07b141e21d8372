// The rights and argument checks of command lines, as one table of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/commands.h"
#include "config/config_files.h"
#include "config/datestamp.h"
#include "netmail/area_access.h"
#include "netmail/argument_checks.h"
#include "netmail/interpreter.h"
#include "netmail/tests/robot_node.h"

namespace ktb::testing {
namespace {

// Normal is the ordinary user of the tables: flag 'N', access level 100 (the "alvl equal" case
// below passes an area of alvl 100 and refuses one of 101), and one adm entry that raises the
// command level to 250 on lines whose area arguments are all ADMA. That entry is what lets Copy
// and Del pass on ADMA while the same lines on FILES come back as kLowLevel.
UserRecord Normal() {
  UserRecord u = MakeUser("Ann", "2:332/200", 'N', 100, 100);
  u.admCount = 1;
  u.adm[0].tag = "ADMA";
  u.adm[0].clvl = 250;
  return u;
}

// Despite levels of 255, this flag 'P' user is refused reserved commands and reserved areas, and
// its adm entries give it nothing (see AreaAccessRule).
UserRecord Kindly() { return MakeUser("", "", 'P', 255, 255); }

// Flag 'S' passes the sysop-only commands, sysop areas and plain paths, but not names that climb
// out of an area.
UserRecord Sysop() { return MakeUser("", "", 'S', 255, 255); }

// The fixture gives each case the same six areas, one per kind: open (FILES), alvl above the
// normal user's (PRIV), sysop (SYSOP), reserved (RES), administered with its own directory (ADMA),
// and a 'D' area (GONE) that the checks report as kNoArea like a tag that does not exist.
class ArgumentChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    node.MakeDir("files");
    node.Areas({AreaBytes("FILES", node / "files", "Area FILES", 0, 'N'),
                AreaBytes("PRIV", node / "files", "Area PRIV", 200, 'N'),
                AreaBytes("SYSOP", node / "files", "Area SYSOP", 0, 'S'),
                AreaBytes("RES", node / "files", "Area RES", 0, 'R'),
                AreaBytes("ADMA", node / "adma/", "Area ADMA", 0, 'N'),
                AreaBytes("GONE", node / "files", "Area GONE", 0, 'D')});
    // Open comes after Areas so the configuration reads the area records just written.
    node.Open();
  }

  // Takes the entry from BuiltinCommands, not from the node's command file, so the levels and
  // flags are the built-in ones. The trailing 2 is passed to every check; the Attach case below
  // decodes 332/5.1 with zone 2.
  CheckResult Check(const UserRecord& user, const std::string& line) {
    std::vector<std::string> words = SplitWords(line);
    const int position = FindBuiltinCommand(words[0]);
    EXPECT_GE(position, 0) << line;
    return CheckCommandLine(BuiltinCommands()[static_cast<size_t>(position)], user, words,
                            node.config().areas(), 2);
  }

  RobotNode node;
};

// The checks run in a fixed order, and the first failure decides the refusal. For example,
// "Config" with no words is kSysopViolation rather than a count error, since rights come before
// counting. "Copy  $ADMA\\A.ZIP $ADMA" is kTooMany because the double blank makes an empty word.
TEST_F(ArgumentChecks, OneTableOfLinesUsersAndRefusals) {
  struct Case {
    const char* who;
    UserRecord user;
    std::string line;
    Refusal refusal;
    std::string argument;
  };
  const UserRecord n = Normal(), k = Kindly(), s = Sysop();
  // 150 is enough for Type and BType, which the normal user at 100 cannot reach without an adm
  // entry.
  UserRecord r = Normal();  // may use the Clvl 150 commands
  r.clvl = 150;
  // Some less obvious rows: tags match in any case ($res), a trailing separator after the tag is
  // accepted, and "$" alone is no area. Sysops pass plain paths such as ../../etc but are still
  // refused ".." after an area tag. A Search name passes with eight characters before the dot
  // (ABCDEFGH.ZIP) and is refused with ten (LONGERNAME.ZIP). Dates accept '-' or '/' but need two
  // digits in every field.
  const std::vector<Case> cases = {
      // Rights first: sysop-only, then reserved, then the count.
      {"normal", n, "Config 2:1/1,X", Refusal::kSysopViolation, ""},
      {"normal", n, "Config", Refusal::kSysopViolation, ""},
      {"kindly", k, "Copy $FILES\\A.ZIP $FILES", Refusal::kReserved, ""},
      {"kindly", k, "Copy", Refusal::kReserved, ""},
      {"normal", n, "Copy $ADMA\\A.ZIP", Refusal::kTooFew, ""},
      {"normal", n, "Copy  $ADMA\\A.ZIP $ADMA", Refusal::kTooMany, ""},
      {"normal", n, "Status now", Refusal::kTooMany, ""},
      {"sysop", s, "Config a b c", Refusal::kNone, ""},
      // The level: the smallest AdmEntry level of the area arguments, at least the user's.
      {"normal", n, "Copy $ADMA\\A.ZIP $ADMA", Refusal::kNone, ""},
      {"normal", n, "Copy $ADMA\\A.ZIP $FILES", Refusal::kLowLevel, ""},
      {"normal", n, "Del $ADMA\\A.ZIP", Refusal::kNone, ""},
      {"normal", n, "Del $FILES\\A.ZIP", Refusal::kLowLevel, ""},
      {"normal", n, "Attach C 2:332/5 $ADMA\\A.ZIP", Refusal::kLowLevel, ""},
      {"normal", n, "Files $ADMA", Refusal::kNone, ""},
      // Areas: existence, then access.
      {"normal", n, "Dir $NOAREA", Refusal::kNoArea, "$NOAREA"},
      {"normal", n, "Dir $GONE", Refusal::kNoArea, "$GONE"},
      {"normal", n, "Dir $", Refusal::kNoArea, "$"},
      {"normal", n, "Dir $PRIV", Refusal::kNoAccess, "$PRIV"},
      {"normal", n, "Dir $SYSOP", Refusal::kNoAccess, "$SYSOP"},
      {"sysop", s, "Dir $SYSOP", Refusal::kNone, ""},
      {"kindly", k, "Dir $RES", Refusal::kNoAccess, "$RES"},
      {"reader", r, "Dir $res", Refusal::kNone, ""},
      {"reader", r, "Dir $files\\*.zip", Refusal::kNone, ""},
      {"reader", r, "Dir $FILES\\", Refusal::kNone, ""},
      // A plain path only from a sysop.
      {"normal", n, "Dir /etc", Refusal::kIllegal, "/etc"},
      {"sysop", s, "Dir /etc", Refusal::kNone, ""},
      {"sysop", s, "Dir ../../etc", Refusal::kNone, ""},
      // Names from outside stay inside their area.
      {"normal", n, "Dir $FILES\\..", Refusal::kBadArgument, "$FILES\\.."},
      {"normal", n, "Dir $FILES\\.", Refusal::kBadArgument, "$FILES\\."},
      {"normal", n, "Dir $FILES/..", Refusal::kBadArgument, "$FILES/.."},
      {"normal", n, "Dir $FILES\\SUB\\X", Refusal::kBadArgument, "$FILES\\SUB\\X"},
      {"normal", n, "Dir $FILES\\SUB/X", Refusal::kBadArgument, "$FILES\\SUB/X"},
      {"normal", n, "Dir $FILES\\\\", Refusal::kBadArgument, "$FILES\\\\"},
      {"normal", n, "Dir $FILES\\C:X", Refusal::kBadArgument, "$FILES\\C:X"},
      {"normal", n, "Dir $FILES\\A\x01", Refusal::kBadArgument, "$FILES\\A\x01"},
      {"sysop", s, "Dir $FILES\\..", Refusal::kBadArgument, "$FILES\\.."},
      // Wildcards: refused for F, allowed for W and S.
      {"normal", n, "Type $FILES\\*.TXT", Refusal::kWildcards, "$FILES\\*.TXT"},
      {"normal", n, "Type $FILES\\READ?.TXT", Refusal::kWildcards, "$FILES\\READ?.TXT"},
      {"reader", r, "Type $FILES\\README.TXT", Refusal::kNone, ""},
      {"reader", r, "BType $FILES\\README.TXT any-text-at-all", Refusal::kNone, ""},
      {"normal", n, "Search *.ZIP", Refusal::kNone, ""},
      {"normal", n, "Search ..", Refusal::kBadArgument, ".."},
      {"normal", n, "Search ../*.*", Refusal::kBadArgument, "../*.*"},
      {"normal", n, "Search SUB\\*.*", Refusal::kBadArgument, "SUB\\*.*"},
      {"normal", n, "Search C:*.*", Refusal::kBadArgument, "C:*.*"},
      {"normal", n, "Search LONGERNAME.ZIP", Refusal::kBadArgument, "LONGERNAME.ZIP"},
      {"normal", n, "Search ABCDEFGH.ZIP", Refusal::kNone, ""},
      // N words: wildcards first, then one short name.
      {"sysop", s, "Ren $FILES\\A.ZIP B*.ZIP", Refusal::kWildcards, "B*.ZIP"},
      {"sysop", s, "Ren $FILES\\A.ZIP ..", Refusal::kBadArgument, ".."},
      {"sysop", s, "Ren $FILES\\A.ZIP ../B.ZIP", Refusal::kBadArgument, "../B.ZIP"},
      {"sysop", s, "Ren $FILES\\A.ZIP X\\B.ZIP", Refusal::kBadArgument, "X\\B.ZIP"},
      {"sysop", s, "Ren $FILES\\A.ZIP B.ZIP", Refusal::kNone, ""},
      // A: an area word.
      {"sysop", s, "Link FILES", Refusal::kBadArgument, "FILES"},
      {"sysop", s, "Link $FILES", Refusal::kNone, ""},
      {"sysop", s, "Link $FILES\\*", Refusal::kWildcards, "$FILES\\*"},
      // I and T.
      {"sysop", s, "Attach CH 2:332/5 $FILES\\A.ZIP", Refusal::kNone, ""},
      {"sysop", s, "Attach ch 332/5 $FILES\\A.ZIP", Refusal::kNone, ""},
      {"sysop", s, "Attach CX 2:332/5 $FILES\\A.ZIP", Refusal::kBadArgument, "CX"},
      {"sysop", s, "Attach C nowhere $FILES\\A.ZIP", Refusal::kBadArgument, "nowhere"},
      // G: DD-MM-AA, every two-digit year.
      {"normal", n, "New $FILES 01-01-95", Refusal::kNone, ""},
      {"normal", n, "New $FILES 31/12/05", Refusal::kNone, ""},
      {"normal", n, "New $FILES 01-01-00", Refusal::kNone, ""},
      {"normal", n, "New $FILES 01-01-2000", Refusal::kBadDate, "01-01-2000"},
      {"normal", n, "New $FILES 32-01-95", Refusal::kBadDate, "32-01-95"},
      {"normal", n, "New $FILES 00-01-95", Refusal::kBadDate, "00-01-95"},
      {"normal", n, "New $FILES 01-13-95", Refusal::kBadDate, "01-13-95"},
      {"normal", n, "New $FILES 01-01-9x", Refusal::kBadDate, "01-01-9x"},
      {"normal", n, "GNew 1-1-95", Refusal::kBadDate, "1-1-95"},
      // D takes the rest of the line.
      {"normal", n, "SSearch hello big world", Refusal::kNone, ""},
  };
  // The refused argument is compared only for refusals, since the table gives no argument for
  // accepted lines.
  for (const Case& c : cases) {
    const CheckResult r = Check(c.user, c.line);
    EXPECT_EQ(r.refusal, c.refusal) << c.who << ": " << c.line;
    if (c.refusal != Refusal::kNone) {
      EXPECT_EQ(r.argument, c.argument) << c.who << ": " << c.line;
    }
  }
}

// The three rights refusals share one text, so the answer does not tell a user which right was
// missing. Only the argument-related texts embed the argument; the count and date texts ignore it.
TEST_F(ArgumentChecks, RefusalTexts) {
  struct Case {
    Refusal refusal;
    const char* text;
  } cases[] = {
      {Refusal::kSysopViolation, " Unknown command !"},
      {Refusal::kReserved, " Unknown command !"},
      {Refusal::kLowLevel, " Unknown command !"},
      {Refusal::kTooFew, " Too few args !"},
      {Refusal::kTooMany, " Too many args !"},
      {Refusal::kNoArea, " Not-existent area $X !"},
      {Refusal::kNoAccess, " Unknown area $X !"},
      {Refusal::kIllegal, " Illegal argument $X !"},
      {Refusal::kBadArgument, " Bad argument $X !"},
      {Refusal::kBadDate, " Bad data format, use DD-MM-AA !"},
      {Refusal::kWildcards, " WildCards not allowed in $X !"},
  };
  for (const Case& c : cases) {
    CheckResult r;
    r.refusal = c.refusal;
    // Setting the argument to a known word shows where each text places it.
    r.argument = "$X";
    EXPECT_EQ(RefusalText(r), c.text);
  }
}

TEST_F(ArgumentChecks, AcceptedArgumentsAreDecoded) {
  // The lowercase tag still yields the stored tag "ADMA". The path joins the area directory, whose
  // trailing '/' is dropped, with the name after the backslash. A bare "$ADMA\\" resolves to the
  // directory itself.
  const CheckResult copy = Check(Normal(), "Copy $adma\\A.ZIP $ADMA\\");
  ASSERT_EQ(copy.refusal, Refusal::kNone);
  ASSERT_EQ(copy.args.size(), 2u);
  EXPECT_EQ(copy.args[0].type, 'W');
  EXPECT_EQ(copy.args[0].areaTag, "ADMA");
  EXPECT_EQ(copy.args[0].path, node / "adma/A.ZIP");  // trailing separator of the area dropped
  EXPECT_EQ(copy.args[1].path, node / "adma");

  // The '/' separators are rewritten to '-' in the decoded word, so later code sees one form.
  const CheckResult date = Check(Normal(), "New $FILES 31/12/05");
  ASSERT_EQ(date.args.size(), 2u);
  EXPECT_EQ(date.args[1].word, "31-12-05");
  EXPECT_EQ(date.args[1].date.year, 2005);
  EXPECT_EQ(date.args[1].date.month, 12);
  EXPECT_EQ(date.args[1].date.day, 31);
  // The century pivot lies between 79 and 80: 80 becomes 1980 and 79 becomes 2079, as 05 became
  // 2005.
  EXPECT_EQ(Check(Normal(), "New $FILES 01-01-80").args[1].date.year, 1980);
  EXPECT_EQ(Check(Normal(), "New $FILES 01-01-79").args[1].date.year, 2079);

  // The address has no zone, and it comes out with zone 2, the number Check passes last. The point
  // after the dot is kept.
  const CheckResult attach = Check(Sysop(), "Attach CH 332/5.1 $FILES");
  ASSERT_EQ(attach.args.size(), 3u);
  EXPECT_EQ(attach.args[1].addr.zone, 2);
  EXPECT_EQ(attach.args[1].addr.net, 332);
  EXPECT_EQ(attach.args[1].addr.node, 5);
  EXPECT_EQ(attach.args[1].addr.point, 1);

  // SSearch's argument keeps both its first word and the rest of the line from that word on,
  // blanks included.
  const CheckResult search = Check(Normal(), "SSearch hello big world");
  ASSERT_EQ(search.args.size(), 1u);
  EXPECT_EQ(search.args[0].word, "hello");
  EXPECT_EQ(search.args[0].rest, "hello big world");

  // For a sysop's plain path, every trailing separator is dropped ("/tmp//" gives "/tmp"), and no
  // area tag is set.
  const CheckResult plain = Check(Sysop(), "Dir /tmp//");
  ASSERT_EQ(plain.args.size(), 1u);
  EXPECT_EQ(plain.args[0].path, "/tmp");
  EXPECT_EQ(plain.args[0].areaTag, "");
}

// Calls CheckArgument directly with an argument type letter. 'L' takes 0 to 255 and nothing else,
// 'Y' takes one letter y or n in any case, and 'V' and 'T' accept an empty word.
TEST_F(ArgumentChecks, NumberAndYesNoWords) {
  struct Case {
    char type;
    const char* word;
    Refusal refusal;
  } cases[] = {
      {'L', "0", Refusal::kNone},     {'L', "255", Refusal::kNone}, {'L', "256", Refusal::kBadArgument},
      {'L', "-1", Refusal::kBadArgument}, {'L', "x", Refusal::kBadArgument},
      {'Y', "y", Refusal::kNone},     {'Y', "N", Refusal::kNone},   {'Y', "yes", Refusal::kBadArgument},
      {'V', "", Refusal::kNone},      {'T', "", Refusal::kNone},
  };
  for (const Case& c : cases) {
    std::string word = c.word;
    ArgumentValue value;
    int level = 0;
    EXPECT_EQ(CheckArgument(c.type, word, Normal(), node.config().areas(), 2, value, level), c.refusal)
        << c.type << " " << c.word;
  }
}

// Reading the rows: a sysop reaches any area. An adm entry naming the area (matched in any case,
// "locked" against "LOCKED") opens even a sysop area to a normal user. Reserved areas shut out
// only the 'P' user, whose adm entry does not count either. Otherwise the user's alvl must be at
// least the area's: 100 against 100 passes, against 101 fails.
TEST_F(ArgumentChecks, AreaAccessRule) {
  struct Case {
    const char* who;
    UserRecord user;
    std::string tag;
    uint8_t alvl;
    char flag;
    bool access;
  };
  UserRecord kindlyAdmin = Kindly();
  kindlyAdmin.alvl = 10;
  kindlyAdmin.admCount = 1;
  kindlyAdmin.adm[0].tag = "LOCKED";
  UserRecord admin = Normal();
  admin.adm[0].tag = "LOCKED";
  const std::vector<Case> cases = {
      {"sysop", Sysop(), "X", 255, 'S', true},
      {"admin of a sysop area", admin, "locked", 255, 'S', true},
      {"normal, sysop area", Normal(), "X", 0, 'S', false},
      {"normal, reserved area", Normal(), "X", 0, 'R', true},
      {"kindly, reserved area", Kindly(), "X", 0, 'R', false},
      {"kindly 'admin' counts as nobody", kindlyAdmin, "LOCKED", 200, 'N', false},
      {"alvl equal", Normal(), "X", 100, 'N', true},
      {"alvl above", Normal(), "X", 101, 'N', false},
  };
  for (const Case& c : cases) {
    AreaRecord area;
    area.tag = c.tag;
    area.alvl = c.alvl;
    area.flag = c.flag;
    EXPECT_EQ(AreaAccess(c.user, area), c.access) << c.who;
  }
}

// The tag is looked up in any case, and a backslash or slash after it becomes '/' under the area
// directory. A word without '$' passes through with only its trailing backslash removed, so "C:"
// stays as it is.
TEST_F(ArgumentChecks, ResolveAreaPath) {
  AreaList& areas = node.config().areas();
  EXPECT_EQ(ResolveAreaPath(areas, "$FILES"), node / "files");
  EXPECT_EQ(ResolveAreaPath(areas, "$files\\"), node / "files");
  EXPECT_EQ(ResolveAreaPath(areas, "$FILES\\*.ZIP"), node / "files/*.ZIP");
  EXPECT_EQ(ResolveAreaPath(areas, "$ADMA/x.txt"), node / "adma/x.txt");
  EXPECT_EQ(ResolveAreaPath(areas, "/srv/x\\"), "/srv/x");
  EXPECT_EQ(ResolveAreaPath(areas, "C:"), "C:");
}

// Words are split at each single blank, so two blanks give an empty word and a trailing blank a
// trailing empty word. This is why the doubled blank in a Copy line counts as one argument too
// many.
TEST(Interpreter, SplitWordsKeepsEmptyWords) {
  EXPECT_EQ(SplitWords("Copy  a b"), (std::vector<std::string>{"Copy", "", "a", "b"}));
  EXPECT_EQ(SplitWords("Status"), (std::vector<std::string>{"Status"}));
  EXPECT_EQ(SplitWords("a "), (std::vector<std::string>{"a", ""}));
}

// Masking covers four kinds of field: the third field of a user line, the twelfth (the TIC
// password) when present, the field after an @address, and the value after KindlyPwd. It works on
// Config in any case, keeps leading blanks and the exact separators, leaves an empty password
// empty, and leaves "Configure" untouched because only the exact command word counts.
TEST(Interpreter, PasswordsAreMaskedInTheEcho) {
  struct Case {
    const char* line;
    const char* echo;
  } cases[] = {
      {"Config 2:332/200,Ann Example,SECRET,100,100,N,5,0,N",
       "Config 2:332/200,Ann Example,****,100,100,N,5,0,N"},
      {"  config 2:332/200,Ann,SECRET,100,100,N,5,0,N,AB,CH,TICPW",
       "  config 2:332/200,Ann,****,100,100,N,5,0,N,AB,CH,****"},
      {"Config 2:332/200,Ann,,100,100,N,5,0,N", "Config 2:332/200,Ann,,100,100,N,5,0,N"},
      {"Config @2:332/300,LINKPW,CH,FILES", "Config @2:332/300,****,CH,FILES"},
      {"Config KindlyPwd OPENUP", "Config KindlyPwd ****"},
      {"CONFIG kindlypwd", "CONFIG kindlypwd"},
      {"Config LogLevel V", "Config LogLevel V"},
      {"Config $FILES,/srv/files,Files,0,N", "Config $FILES,/srv/files,Files,0,N"},
      {"Files $FILES", "Files $FILES"},
      {"Configure 2:1/1,A,PW", "Configure 2:1/1,A,PW"},
      // Other white space than a blank: no command the interpreter runs, but what was
      // typed is a password all the same.
      {"Config\t2:332/200,Ann,SECRET,100,100,N,5,0,N", "Config\t2:332/200,Ann,****,100,100,N,5,0,N"},
      {"Config \t@2:332/300,LINKPW,CH,FILES", "Config \t@2:332/300,****,CH,FILES"},
      {"Config KindlyPwd\tOPENUP", "Config KindlyPwd\t****"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskPasswords(c.line), c.echo) << c.line;
}

}  // namespace
}  // namespace ktb::testing
