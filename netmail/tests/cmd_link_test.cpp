// Link, UnLink and LinkList: users keep their own file-echo links within the area groups
// the sysop allowed them; '&' marks a suspended link and toggles without duplicates; a
// full area takes no new link and says so.
#include <gtest/gtest.h>

#include <string>

#include "config/areas.h"
#include "config/config_files.h"
#include "netmail/tests/checked_line.h"
#include "netmail/tests/cmd_node.h"

namespace ktb::testing {
namespace {

// Areas of groups A, A and B (one without access for the users), the first with links.
class LinkNode : public CmdNode {
 public:
  LinkNode() {
    MakeDir("files");
    Put("AREAS.KTB", RecordFile("AREAS.KTB", 2936,
                                {AreaBytes("ECHO1", "files", "First echo", 0, 'N'),
                                 AreaBytes("ECHO2", "files", "Second echo", 0, 'N'),
                                 AreaBytes("ECHOB", "files", "Group B", 0, 'N'),
                                 AreaBytes("HIDDEN", "files", "High Alvl", 200, 'N')}));
    Open();
    SetGroup("ECHO1", 'A');
    SetGroup("ECHO2", 'A');
    SetGroup("ECHOB", 'B');
    SetGroup("HIDDEN", 'A');
    user = MakeUser("Ann Example", "2:332/200", 'N', 160, 100, 10);
    user.ticGroups = "A";
    user.ticPassword = "TICPW";
    user.ticFlags = "T*";
  }
  ~LinkNode() { Close(); }

  void SetGroup(const std::string& tag, char group) {
    AreaList& areas = config().areas();
    ASSERT_GE(areas.FindByLookup1(std::string_view(tag)), 0);
    areas.record().group = group;
    ASSERT_GE(areas.WriteRecord(areas.current()), 0);
  }
  void AddLink(const std::string& tag, const std::string& link) {
    AreaList& areas = config().areas();
    ASSERT_GE(areas.FindByLookup1(std::string_view(tag)), 0);
    ASSERT_EQ(areas.SetRouteLink(link, 2), 0) << link;
    ASSERT_GE(areas.WriteRecord(areas.current()), 0);
  }
  // "password,flags" of the user's link in the area; "-" without one.
  std::string LinkOf(const std::string& tag, const std::string& address = "2:332/200") {
    AreaList& areas = config().areas();
    EXPECT_GE(areas.FindByLookup1(std::string_view(tag)), 0);
    std::string password, flags;
    if (areas.GetRouteLink(address, 2, password, flags) != 1) return "-";
    return password + "," + flags;
  }
  Lines Run(const std::string& line) { return ExecuteChecked(*this, user, line); }

  UserRecord user;
};

TEST(Links, LinkCreatesOrResumesAndUnLinkSuspends) {
  LinkNode node;
  node.AddLink("ECHO2", "@332/200,OLDPW,T&");  // no zone: the main zone
  const struct {
    const char* line;
    Lines answer;
    const char* tag;
    const char* link;
  } cases[] = {
      {"Link $ECHO1", {"Creating a new Link...", "OK"}, "ECHO1", "TICPW,T*"},
      {"UnLink $ECHO1", {"OK"}, "ECHO1", "TICPW,T*&"},
      {"UnLink $ECHO1", {"OK"}, "ECHO1", "TICPW,T*&"},
      {"Link $ECHO1", {"OK"}, "ECHO1", "TICPW,T*"},
      {"Link $echo2", {"OK"}, "ECHO2", "OLDPW,T"},
      {"UnLink $ECHO2", {"OK"}, "ECHO2", "OLDPW,T&"},
      {"UnLink $ECHOB", {" Route not-existent, please contact Sysop !"}, "ECHOB", "-"},
      {"Link $ECHOB", {" Unauthorized Link: please contact Sysop !"}, "ECHOB", "-"},
      {"Link $HIDDEN", {" Unknown area $HIDDEN !"}, "HIDDEN", "-"},
      {"Link $NONE", {" Not-existent area $NONE !"}, "ECHOB", "-"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(node.Run(c.line), c.answer) << c.line;
    EXPECT_EQ(node.LinkOf(c.tag), c.link) << c.line;
  }
}

TEST(Links, LinksAreFoundByAddressAcrossZoneSpellings) {
  LinkNode node;
  node.AddLink("ECHO1", "@1:332/200,OTHERZONE,T");
  EXPECT_EQ(node.Run("Link $ECHO1"), (Lines{"Creating a new Link...", "OK"}));
  EXPECT_EQ(node.LinkOf("ECHO1", "1:332/200"), "OTHERZONE,T");
  EXPECT_EQ(node.LinkOf("ECHO1"), "TICPW,T*");
  node.user.address = "332/200";  // the same node without its zone
  EXPECT_EQ(node.Run("UnLink $ECHO1"), Lines{"OK"});
  EXPECT_EQ(node.LinkOf("ECHO1", "2:332/200"), "TICPW,T*&");
}

TEST(Links, AFullAreaTakesNoNewLinkAndSaysSo) {
  LinkNode node;
  for (int i = 0; i < kMaxRouteLinks; ++i) node.AddLink("ECHO1", "@2:332/" + std::to_string(400 + i) + ",PW,T");
  const std::string before = node.Get("AREAS.KTB");
  EXPECT_EQ(node.Run("Link $ECHO1"), (Lines{"Creating a new Link...", " Too many Routings !"}));
  EXPECT_EQ(node.Get("AREAS.KTB"), before);
  EXPECT_EQ(node.LinkOf("ECHO1"), "-");
}

// Flags that fill their field take no '&': the link is left as it was.
TEST(Links, UnLinkNeverOverrunsTheFlagsField) {
  LinkNode node;
  node.AddLink("ECHO1", "@2:332/200,PW,T*S0123456789N");
  EXPECT_EQ(node.Run("UnLink $ECHO1"), Lines{" Error in arg n. 3 !"});
  EXPECT_EQ(node.LinkOf("ECHO1"), "PW,T*S0123456789N");
}

TEST(Links, LinkListShowsEachAreaTheUserMaySee) {
  LinkNode node;
  node.AddLink("ECHO1", "@2:332/200,PW,T*");
  node.AddLink("ECHOB", "@2:332/200,PW,T&");
  node.AddLink("HIDDEN", "@2:332/200,PW,T");
  EXPECT_EQ(node.Run("LinkList"), (Lines{"$ECHO1                     Linked   Receive",
                                         "$ECHO2                     Link not-existent",
                                         "$ECHOB                     UnLinked "}));
  // Without TIC groups a user creates no links and is offered none.
  node.user.ticGroups.clear();
  EXPECT_EQ(node.Run("LinkList"), (Lines{"$ECHO1                     Linked   Receive",
                                         "$ECHOB                     UnLinked "}));
  EXPECT_EQ(node.Run("Link $ECHO2"), Lines{" Unauthorized Link: please contact Sysop !"});
}

TEST(Links, KindlyUsersAndLowLevelsHaveNoLinkCommands) {
  LinkNode node;
  node.user.flag = 'P';
  EXPECT_EQ(node.Run("Link $ECHO1"), Lines{" Unknown command !"});
  node.user.flag = 'N';
  node.user.clvl = 150;
  EXPECT_EQ(node.Run("LinkList"), Lines{" Unknown command !"});
  EXPECT_EQ(node.LinkOf("ECHO1"), "-");
}

}  // namespace
}  // namespace ktb::testing
