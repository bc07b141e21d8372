// Crash safety of every base format: each step (write, fsync, rename) of appending,
// rewriting, marking and deleting a message is made to fail in turn. After each failure
// the base reads as before or as after the operation, for this program and for the peers
// that read the format's own bookkeeping (counts, chains, export lists), and the next run
// works on it. Each format row runs with failing steps and with torn writes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "msgbase/attributes.h"
#include "msgbase/kludges.h"
#include "msgbase/message.h"
#include "msgbase/message_base.h"
#include "platform/io_faults.h"
#include "tests/support/io_faults.h"
#include "tests/support/scratch.h"
#include "tests/support/squish_bytes.h"

namespace ktb {
namespace {

using testing::FaultSweep;
using testing::ReadRaw;

struct FormatRow {
  const char* name;
  char letter;
  const char* directory;  // made before the base is created ("" none)
  const char* location;   // the base's path in the scratch directory
  // What peers read besides the messages: the format's counts and lists.
  std::string (*bookkeeping)(const std::string& dir);
};

std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

// The message chain of a Squish base as a reader walking it sees it: the frames from the
// first, and whether the walk ends at the header's last frame.
std::string SquishChain(const std::string& sqd) {
  if (sqd.size() < testing::kSqBase) return "no header";
  const testing::SqHeader h = testing::SqHeaderOf(sqd);
  std::string out = "messages " + std::to_string(h.messages) + " high " + std::to_string(h.highest) + " chain";
  uint32_t at = h.firstFrame, last = 0;
  for (int steps = 0; at != 0 && steps < 100; ++steps) {
    const testing::SqFrameHeader f = testing::SqFrameAt(sqd, at);
    out += " " + testing::SqMessageAt(sqd, at).subject;
    last = at;
    at = f.next;
  }
  return out + (last == h.lastFrame ? " (ends at the last frame)" : " (the last frame is elsewhere)");
}

const FormatRow kFormats[] = {
    {"Msg", 'M', "netmail", "netmail", [](const std::string&) { return std::string(); }},
    {"Hudson", 'Q', "hudson", "hudson",
     [](const std::string& d) {
       return "info " + Hex(ReadRaw(d + "/hudson/MSGINFO.BBS")) + "\nto " + ReadRaw(d + "/hudson/MSGTOIDX.BBS") +
              "\nexport " + Hex(ReadRaw(d + "/hudson/NETMAIL.BBS"));
     }},
    {"Jam", 'J', "", "netmail",
     [](const std::string& d) {
       const std::string jhr = ReadRaw(d + "/netmail.jhr");
       return "active " + std::to_string(jhr.size() >= 16 ? testing::U32At(jhr, 12) : 0);
     }},
    {"Squish", 'S', "sq", "sq/netmail",
     [](const std::string& d) { return SquishChain(ReadRaw(d + "/sq/netmail.sqd")); }},
};

Message Netmail(std::string_view subject, int lines) {
  Message m;
  m.from = "Ann Example";
  m.to = "KTB";
  m.subject = std::string(subject);
  m.date.year = 2026;
  m.date.month = 12;
  m.date.day = 13;
  m.date.hour = 19;
  m.orig = {2, 5020, 1042, 3, ""};
  m.dest = {2, 332, 100, 0, ""};
  m.attributes = kMsgPrivate | kMsgLocal;
  m.msgId.addr = m.orig;
  m.msgId.seq = 0x0badcafe;
  m.tearLine = "KTB V3.10";
  for (int i = 0; i < lines; ++i) AddLine(m, "Files $FILES\\NEW.ZIP line " + std::to_string(i));
  return m;
}

class FaultSweepTest : public ::testing::TestWithParam<std::tuple<FormatRow, IoFault>> {
 protected:
  const FormatRow& row() const { return std::get<0>(GetParam()); }

  bool Open(MessageBase& base, Message& work, const std::string& dir) const {
    BaseLocation where;
    where.letter = row().letter;
    where.path = dir + "/" + row().location;
    where.board = 7;
    return base.Open(where, work, kKindNet);
  }

  // A base of three messages.
  void Prepare(const std::string& dir) const {
    if (*row().directory != '\0') testing::MakeDirRaw(dir + "/" + row().directory);
    Message work;
    MessageBase base;
    ASSERT_TRUE(Open(base, work, dir));
    for (const char* s : {"one", "two", "three"}) {
      Message m = Netmail(s, 3);
      ASSERT_TRUE(base.AppendMessage(m));
    }
  }

  // Every message as this program reads it, and the format's bookkeeping.
  std::string Observe(const std::string& dir) const {
    Message work;
    MessageBase base;
    if (!Open(base, work, dir)) return "cannot open";
    std::string out;
    for (uint32_t i = 1; i <= base.count(); ++i) {
      if (!base.GoTo(i) || !base.ReadCurrent() || base.current() != i) {
        out += "unreadable " + std::to_string(i) + "\n";
        continue;
      }
      out += std::to_string(base.CurrentNumber()) + ": " + work.from + " > " + work.to + " [" + work.subject +
             "] " + std::to_string(work.attributes) + " " + FormatAddress(work.orig) + " " +
             FormatAddress(work.dest) + " " + MessageFingerprint(work) + "\n" + work.text + "\n";
    }
    return out + row().bookkeeping(dir);
  }

  // The next run: a new message goes in and every message reads.
  bool NextRun(const std::string& dir) const {
    {
      Message work;
      MessageBase base;
      if (!Open(base, work, dir)) return false;
      Message m = Netmail("next run", 2);
      if (!base.AppendMessage(m)) return false;
    }
    const std::string seen = Observe(dir);
    return seen.find("unreadable") == std::string::npos && seen.find("[next run]") != std::string::npos;
  }

  void Sweep(std::function<bool(MessageBase&, Message&)> operation) {
    FaultSweep sweep;
    sweep.prepare = [this](const std::string& d) { Prepare(d); };
    sweep.operate = [this, operation](const std::string& d) {
      Message work;
      MessageBase base;
      return Open(base, work, d) && operation(base, work);
    };
    sweep.observe = [this](const std::string& d) { return Observe(d); };
    sweep.nextRun = [this](const std::string& d) { return NextRun(d); };
    testing::SweepIoFaults(sweep, std::get<1>(GetParam()));
  }
};

TEST_P(FaultSweepTest, AppendingAMessage) {
  Sweep([](MessageBase& base, Message&) {
    Message m = Netmail("appended", 5);
    return base.AppendMessage(m);
  });
}

TEST_P(FaultSweepTest, RewritingAMessageWithALongerText) {
  Sweep([](MessageBase& base, Message& work) {
    if (!base.GoTo(2) || !base.ReadCurrent()) return false;
    work.subject = "rewritten";
    work.attributes |= kMsgReceived;
    for (int i = 0; i < 40; ++i) AddLine(work, "a longer text than the message had before it was rewritten");
    return base.RewriteCurrent();
  });
}

TEST_P(FaultSweepTest, RewritingAMessageWithAShorterText) {
  Sweep([](MessageBase& base, Message& work) {
    if (!base.GoTo(2) || !base.ReadCurrent()) return false;
    work.subject = "short";
    work.text = "Status\r";
    return base.RewriteCurrent();
  });
}

TEST_P(FaultSweepTest, MarkingAMessageReceived) {
  Sweep([](MessageBase& base, Message& work) {
    if (!base.GoTo(2) || !base.ReadCurrent()) return false;
    return base.SetAttributes(2, work.attributes | kMsgReceived, work.extFlags);
  });
}

TEST_P(FaultSweepTest, DeletingAMessage) {
  // A *.MSG is deleted by removing its file: one step that cannot be cut in two.
  if (row().letter == 'M') GTEST_SKIP();
  Sweep([](MessageBase& base, Message&) { return base.GoTo(2) && base.DeleteCurrent(); });
}

INSTANTIATE_TEST_SUITE_P(Formats, FaultSweepTest,
                         ::testing::Combine(::testing::ValuesIn(kFormats),
                                            ::testing::Values(IoFault::kFail, IoFault::kTear)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + testing::FaultName(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace ktb
