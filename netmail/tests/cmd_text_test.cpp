// Text lines ("!name"): the text shown in the report, and the texts a user may not read
// answered as if they did not exist (the same ones Texts leaves out of its list).
#include <gtest/gtest.h>

#include <string>

#include "netmail/command_bodies.h"
#include "netmail/tests/cmd_node.h"

namespace ktb::testing {
namespace {

// Fixture: TEXTS.KTB holds seven 172-byte records, each with a name, description, Alvl and flag
// letter. The flags used are N, S, R and D.
class TextLines : public ::testing::Test {
 protected:
  void SetUp() override {
    node.Put("TEXTS.KTB", RecordFile("TEXTS.KTB", 172,
                                     {
                                         TextBytes("HELP", "How to use KTB", 0, 'N'),
                                         TextBytes("SECRET", "For sysops", 0, 'S'),
                                         TextBytes("RULES", "Rules of the node", 0, 'R'),
                                         TextBytes("BIG", "Above the user", 11, 'N'),
                                         TextBytes("EQUAL", "At the user's Alvl", 10, 'N'),
                                         TextBytes("GONE", "Deleted text", 0, 'D'),
                                         TextBytes("MISSING", "No file", 0, 'N'),
                                     }));
    // Every text except MISSING gets a two-line file under TEXTS/. MISSING is therefore listed but
    // has no file.
    for (const char* name : {"HELP", "SECRET", "RULES", "BIG", "EQUAL", "GONE"})
      node.Put(std::string("TEXTS/") + name + ".TXT", Dos({std::string("Text ") + name, "second line"}));
    node.Open();
  }

  // Runs cmd::TextLine for the name as the given user and returns what it said.
  Lines Show(const std::string& name, UserRecord user) {
    Line line(node.run(), user);
    cmd::TextLine(line.ctx(), name);
    return line.Said();
  }

  CmdNode node;
};

TEST_F(TextLines, OnlyTheTextsAUserMayListAreShown) {
  // Joe has flag N and Alvl 10, Guest has the kindly flag P with Alvl 250, and the sysop has flag
  // S.
  const UserRecord user = MakeUser("Joe User", "2:332/10", 'N', 50, 10);
  const UserRecord kindly = MakeUser("Guest", "2:335/1", 'P', 250, 250);
  const UserRecord sysop = MakeUser("The Sysop", "2:332/1", 'S', 255, 255);
  const Lines notThere = {" Not-existent text !"};
  struct Case {
    const char* who;
    const UserRecord& user;
    const char* name;
    Lines said;
  };
  // Lower-case "help" finds HELP, so names match regardless of case. An Alvl equal to the user's
  // is allowed. An 'S' text is hidden from Joe but shown to the sysop. An 'R' text is shown to Joe
  // but hidden from the kindly user, who can see BIG through Alvl 250. A 'D' text counts as absent
  // even though its file exists. Only MISSING, listed and readable, reports the absent file.
  const Case cases[] = {
      {"user", user, "help", {"Text HELP", "second line"}},
      {"user", user, "EQUAL", {"Text EQUAL", "second line"}},
      {"user", user, "BIG", notThere},  // Alvl 11 above the user's 10
      {"user", user, "SECRET", notThere},
      {"user", user, "RULES", {"Text RULES", "second line"}},
      {"user", user, "GONE", notThere},
      {"user", user, "NOPE", notThere},
      {"user", user, "MISSING", {" Error: file doesn't exist !"}},
      {"kindly", kindly, "RULES", notThere},
      {"kindly", kindly, "BIG", {"Text BIG", "second line"}},
      {"sysop", sysop, "SECRET", {"Text SECRET", "second line"}},
  };
  // The who and name tags identify which case failed.
  for (const Case& c : cases) EXPECT_EQ(Show(c.name, c.user), c.said) << c.who << " " << c.name;
}

}  // namespace
}  // namespace ktb::testing
