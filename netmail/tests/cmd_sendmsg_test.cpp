// SendMsg: the posted message's fields and flags, and the lines that refuse a bad call
// without posting anything.
#include <gtest/gtest.h>

#include <string>

#include "netmail/command_bodies.h"
#include "netmail/tests/robot_node.h"

namespace ktb::testing {
namespace {

// Fixture for cmd::SendMsg, with the node opened afresh for each test.
class SendMsgTest : public ::testing::Test {
 protected:
  void SetUp() override { node.Open(); }

  // Builds one SendMsg line said by a sysop. The argument text goes in twice: as the 'D' argument
  // and as the context's argumentText. The data block is set too; its default has two CR-ended
  // lines. Returns what the command answered.
  Lines Send(const std::string& argumentText, const std::string& block = "Hello Bob\rSecond line\r") {
    UserRecord sysop = MakeUser("The Sysop", "2:332/1", 'S', 255, 255, 5, 0);
    Line line(node.run(), sysop);
    line.Word("SendMsg").Arg('D', argumentText);
    line.ctx().argumentText = argumentText;
    line.ctx().dataBlock = block;
    cmd::SendMsg(line.ctx());
    return line.Said();
  }

  RobotNode node;
};

TEST_F(SendMsgTest, PostsTheDataBlockFromTheUserWithTheLettersFlags) {
  // The blanks around each field are trimmed away. The lower-case letters "pkch xd" still give
  // Private, KillSent, Crash and Hold on top of Local. DIR and XMA appear only in the text, as
  // extended flags.
  EXPECT_EQ(Send("  Bob Smith, 2:332/5 , Hello there,pkch xd "), Lines{"OK"});
  EXPECT_TRUE(node.messageWritten);
  const auto messages = node.Messages();
  ASSERT_EQ(messages.size(), 1u);
  const StoredMsg& m = messages.begin()->second;
  EXPECT_EQ(m.from, "The Sysop");
  EXPECT_EQ(m.to, "Bob Smith");
  EXPECT_EQ(m.subject, "Hello there");
  EXPECT_EQ(m.destNet, 332);
  EXPECT_EQ(m.destNode, 5);
  // The origin node is the node's own, the same 2:332/100 that starts the MSGID.
  EXPECT_EQ(m.origNode, 100);
  EXPECT_EQ(m.attributes, kAttrLocal | kAttrPrivate | kAttrKillSent | kAttrCrash | kAttrHold);
  EXPECT_NE(m.text.find("\x01MSGID: 2:332/100 "), std::string::npos) << m.text;
  EXPECT_NE(m.text.find("DIR"), std::string::npos) << m.text;
  EXPECT_NE(m.text.find("XMA"), std::string::npos) << m.text;
  // The CR-only lines of the data block are stored as CR LF pairs, ahead of the tear line.
  EXPECT_NE(m.text.find("Hello Bob\r\nSecond line\r\n"), std::string::npos) << m.text;
  EXPECT_NE(m.text.find("\r\n--- KTB V3.10\r\n"), std::string::npos) << m.text;
}

TEST_F(SendMsgTest, ABadCallPostsNothing) {
  const Lines syntax = {" Syntax error, use: SendMsg toname,toadd,subj,attrib"};
  // Three fields are too few, five are too many and an empty argument has none; each gets the same
  // syntax line.
  EXPECT_EQ(Send("Bob,2:332/5,Hello"), syntax);
  EXPECT_EQ(Send("Bob,2:332/5,Hello,P,extra"), syntax);
  EXPECT_EQ(Send(""), syntax);
  // A well-formed line with an unreadable address gets its own answer.
  EXPECT_EQ(Send("Bob,zork,Hello,P"), Lines{" Invalid address !"});
  // None of the four refused calls posts a message or sets messageWritten.
  EXPECT_TRUE(node.Messages().empty());
  EXPECT_FALSE(node.messageWritten);
}

}  // namespace
}  // namespace ktb::testing
