// The netmail robot through the ktb process with its netmail area in a JAM base
// (MsgBase J, MailPath the base name): command messages built byte by byte from the
// published JAM layout, the report read back from the bytes and through our base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgbase/attributes.h"
#include "msgbase/message_base.h"
#include "tests/ktb_process.h"
#include "tests/support/jam_bytes.h"
#include "tests/support/scratch.h"
#include "tests/support/stored_msg.h"

namespace ktb::e2e {
namespace {

using testing::HandJamBase;
using testing::HandJamMessage;
using testing::JamMessages;
using testing::kReportTitle;
using testing::StoredJamMessage;
using Lines = std::vector<std::string>;

// The text's lines (CR ended), the report's title, tear line and the empty line before it
// left out.
Lines ReportBody(const std::string& text) {
  testing::StoredMsg m;
  m.text = text;
  return testing::ReportBody(m);
}

class JamNode {
 public:
  JamNode() {
    const KtbResult r = ImportNode(s, {"MsgBase J", "LogLevel N", "DelMsg N", "WarnMsg A",
                                       "2:332/200,Ann Example,SECRET,150,100,N,5,0,N",
                                       "$FILES," + s.MakeDir("files") + ",Test files,0,N"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  }

  // A command message from Ann Example at 2:332/200 to KTB at the node, as another JAM
  // program stores it: addresses and MSGID in subfields, the text without kludges.
  static HandJamMessage Command(const std::string& text, uint32_t attribute = 0) {
    HandJamMessage m;
    m.attribute = testing::kJamAttrTypeNet | testing::kJamAttrPrivate | attribute;
    m.dateWritten = 1797189630;
    m.subfields = {{0, "2:332/200"}, {1, "2:332/100"}, {2, "Ann Example"}, {3, "KTB"},
                   {4, "2:332/200 0000abc1"}, {6, "Secret"}};
    m.text = text;
    return m;
  }

  std::string Base() const { return s / "netmail"; }
  KtbResult Run() const { return RunKtb(s, {}); }

  Scratch s;
};

TEST(NetmailJam, ACommandMessageInAJamBaseIsAnsweredInTheSameBase) {
  // The same command stored raw and stored escaped by another program: both reach the
  // robot with one backslash.
  const struct {
    const char* what;
    std::string text;
    uint32_t attribute;
  } cases[] = {
      {"raw text", "Status\rDir $FILES\\..\r", 0},
      {"escaped text", "Status\rDir $FILES\\5C..\r", testing::kJamAttrEscaped},
  };
  for (const auto& c : cases) {
    JamNode node;
    HandJamBase b;
    b.Add(JamNode::Command(c.text, c.attribute));
    b.WriteTo(node.Base());
    const KtbResult r = node.Run();
    ASSERT_EQ(r.exitCode, 0) << c.what << "\n" << r.err << Log(node.s);
    EXPECT_TRUE(LogHas(node.s, "* Running msg #1 from Ann Example of 2:332/200 to KTB")) << c.what << Log(node.s);
    EXPECT_TRUE(LogHas(node.s, "@ OK")) << c.what;

    // The bytes: the command message marked read, the report appended with its kludges
    // in subfields and its text stored raw.
    const std::vector<StoredJamMessage> stored = JamMessages(node.Base());
    ASSERT_EQ(stored.size(), 2u) << c.what << "\n" << Log(node.s);
    EXPECT_EQ(stored[0].header.attribute, testing::JamHeaders(b.jhr)[0].attribute | testing::kJamAttrRead)
        << c.what;
    const StoredJamMessage& report = stored[1];
    EXPECT_EQ(report.number, 2u);
    EXPECT_EQ(report.toCrc, testing::JamTextCrc("ann example"));
    EXPECT_EQ(report.header.Ids(), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6})) << c.what;
    EXPECT_EQ(report.header.Subfield(0), "2:332/100");
    EXPECT_EQ(report.header.Subfield(1), "2:332/200");
    EXPECT_EQ(report.header.Subfield(2), "KTB");
    EXPECT_EQ(report.header.Subfield(3), "Ann Example");
    EXPECT_EQ(report.header.Subfield(5), "2:332/200 0000ABC1");
    EXPECT_EQ(report.header.Subfield(6), "KTB report message. (1/0)");
    EXPECT_EQ(report.header.attribute,
              testing::kJamAttrTypeNet | testing::kJamAttrPrivate | testing::kJamAttrLocal);
    EXPECT_EQ(report.text.find('\x01'), std::string::npos);
    EXPECT_EQ(report.text.rfind(kReportTitle + "\r", 0), 0u) << report.text;
    EXPECT_EQ(ReportBody(report.text), (Lines{">Status", " User Ann Example of 2:332/200",
                                              " Flag: N - Clvl: 150 - Alvl: 100", " MaxMsg:   5 - MaxKb: 0",
                                              ">Dir $FILES\\..", " Bad argument $FILES\\.. !",
                                              ">>EndReport"}))
        << c.what << "\n" << report.text;
    EXPECT_NE(report.text.find("\r\r--- KTB V3.10\r"), std::string::npos);
    EXPECT_EQ(testing::U32At(testing::ReadRaw(node.Base() + ".jhr"), 12), 2u);  // active

    // Our base reads the report back.
    Message work;
    MessageBase base;
    BaseLocation where;
    where.letter = 'J';
    where.path = node.Base();
    ASSERT_TRUE(base.Open(where, work, kKindNet));
    ASSERT_TRUE(base.GoTo(2));
    ASSERT_TRUE(base.ReadCurrent());
    EXPECT_EQ(work.to, "Ann Example");
    EXPECT_EQ(FormatAddress(work.dest), "2:332/200");
    EXPECT_EQ(work.replyId.seq, 0xabc1u);
    EXPECT_EQ(work.tearLine, "KTB V3.10");
    base.Close();

    // A command message read once is never run again.
    ASSERT_EQ(node.Run().exitCode, 0);
    EXPECT_TRUE(LogHas(node.s, "Executed 0 msgs")) << c.what;
    EXPECT_EQ(JamMessages(node.Base()).size(), 2u);
  }
}

TEST(NetmailJam, AMissingBaseIsCreatedWithLowerCaseNames) {
  JamNode node;
  ASSERT_EQ(node.Run().exitCode, 0) << Log(node.s);
  for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"})
    EXPECT_TRUE(testing::ExistsRaw(node.Base() + ext)) << ext;
  EXPECT_EQ(testing::ReadRaw(node.Base() + ".jhr").size(), 1024u);
}

}  // namespace
}  // namespace ktb::e2e
