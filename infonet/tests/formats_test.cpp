// InfoNet in every message-base format: a request posted into the area is answered once,
// and the area's announcement is stored where the next reader finds it.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "config/announcements.h"
#include "infonet/infonet_scan.h"
#include "infonet/tests/info_node.h"
#include "msgbase/attributes.h"
#include "msgbase/message_base.h"
#include "tests/support/scratch.h"

namespace ktb::testing {
namespace {

struct Format {
  char letter;
  const char* dir;   // made before the base is opened
  const char* path;  // INFONET.KTB path: directory or base name
  int board;
};

const Format kFormats[] = {
    {'M', "echo", "echo", 0},
    {'J', "jam", "jam/ECHO", 0},
    {'S', "squish", "squish/ECHO", 0},
    {'Q', "hudson", "hudson", 7},
};

BaseLocation Where(const Format& f) { return BaseLocation{f.letter, f.path, f.board, "KTB"}; }

// A request as another program posts it: echomail from 2:5020/7 with its origin line.
void PostRequest(const Format& f) {
  Message work;
  MessageBase base;
  ASSERT_TRUE(base.Open(Where(f), work, kKindEcho)) << f.letter;
  Message m;
  m.from = "Bob Poster";
  m.to = "All";
  m.subject = "Search";
  m.orig = {2, 5020, 7, 0, ""};
  m.date = DateStamp{0, 0, 10, 12, 12, 2026};
  m.tearLine = "Editor";
  m.originText = "A BBS";
  m.text = "MODEM.TXT\r";
  ASSERT_TRUE(base.AppendMessage(m)) << f.letter;
  // A *.MSG file without a closing NUL counts as still being written for a moment.
  if (f.letter == 'M') {
    for (const std::string& name : Entries(f.dir)) SetMTime(std::string(f.dir) + "/" + name, std::time(nullptr) - 60);
  }
}

struct Stored {
  size_t count = 0;
  bool requestReceived = false;
  std::string lastSubject;
  std::string lastText;
};

Stored ReadBack(const Format& f) {
  Stored out;
  Message work;
  MessageBase base;
  if (!base.Open(Where(f), work, kKindEcho)) return out;
  out.count = base.count();
  for (uint32_t k = 1; k <= base.count(); ++k) {
    MessageSummary s;
    if (!base.ReadSummary(k, s)) continue;
    if (s.subject == "Search") out.requestReceived = (s.attributes & kMsgReceived) != 0;
  }
  if (base.GoTo(base.count()) && base.ReadCurrent()) {
    out.lastSubject = work.subject;
    out.lastText = work.text;
  }
  return out;
}

TEST(InfoNetFormats, RequestAnsweredOnceAndAnnouncementStored) {
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.letter);
    InfoNode node;
    node.Areas({AreaBytes("FILES", "files", "Files for all", 0, 'A')});
    node.Put("files/MODEM.TXT", "init strings");
    node.Put("files/FILES.BBS", "MODEM.TXT     Modem init strings\r\n");
    InfoNetBytes area;
    area.base = f.letter;
    area.path = f.path;
    area.board = static_cast<unsigned>(f.board);
    area.days = 1;
    area.groups = "A";
    node.InfoNetAreas({area});
    node.Queue({AnnounceBytes("MODEM.TXT", "FILES", "ECHO")});
    node.MakeDir(f.dir);
    PostRequest(f);

    NetmailRun& run = node.Open();
    ScanInfoNetArea(run, 0);
    ScanInfoNetArea(run, 0);
    const auto answers = node.Netmail();
    ASSERT_EQ(answers.size(), 1u) << node.Log();
    EXPECT_EQ(answers.begin()->second.to, "Bob Poster");
    EXPECT_EQ(answers.begin()->second.destNet, 5020);
    EXPECT_NE(answers.begin()->second.text.find("Found 1 in area: Files for all"), std::string::npos);

    const Stored stored = ReadBack(f);
    EXPECT_EQ(stored.count, 2u);
    EXPECT_TRUE(stored.requestReceived);
    EXPECT_EQ(stored.lastSubject, "New files on TestNode");
    EXPECT_NE(stored.lastText.find("File: MODEM.TXT         1Kb Area: FILES\rModem init strings\r"),
              std::string::npos)
        << stored.lastText;
    node.config().announcements().ReadRecord(0);
    EXPECT_EQ(node.config().announcements().record().state, 'D');
  }
}

}  // namespace
}  // namespace ktb::testing
