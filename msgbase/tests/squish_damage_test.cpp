// Damaged and hostile Squish bases: every operation that meets a bad offset, length, frame
// id or chain link fails without writing anything, and a chain walk that would run in a
// circle or out of the file ends. A damaged free chain only stops frame reuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "msgbase/attributes.h"
#include "msgbase/kludges.h"
#include "msgbase/message.h"
#include "msgbase/message_base.h"
#include "tests/support/scratch.h"
#include "tests/support/squish_bytes.h"

namespace ktb {
namespace {

using testing::BuildSquishBase;
using testing::PokeU32;
using testing::ReadRaw;
using testing::ScratchDir;
using testing::SqFiles;
using testing::SqHeaderOf;
using testing::SqMessagesOf;
using testing::SqMsg;
using testing::SqRecordBytes;
using testing::SqRecordsOf;
using testing::WriteSquishBase;

// Byte offsets of fields inside a frame header, counted from the frame's start; field 0 holds the
// frame id, and a type of 1 marks a free frame, as MakeFree and the damage cases use them.
constexpr size_t kNext = 4, kPrev = 8, kFrameLength = 12, kMessageLength = 16, kControlLength = 20, kType = 24;

// Builds a minimal message whose uid also names its subject, with control data and text each
// ending in a NUL.
SqMsg Plain(uint32_t uid) {
  SqMsg m;
  m.uid = uid;
  m.subject = "m" + std::to_string(uid);
  m.control = std::string("\x01PID: X") + '\0';
  m.text = std::string("text\r") + '\0';
  return m;
}

// Four messages a, b, c, d.
SqFiles FourMessages() { return BuildSquishBase({Plain(1), Plain(2), Plain(3), Plain(4)}); }

// Reads a 32-bit frame-header field of the message at position `message` in f.offsets, which is
// list order and not the uid.
uint32_t FrameField(const SqFiles& f, size_t message, size_t field) {
  return testing::U32At(f.sqd, f.offsets[message] + field);
}
void SetFrameField(SqFiles& f, size_t message, size_t field, uint32_t v) {
  PokeU32(f.sqd, f.offsets[message] + field, v);
}

// Turns the messages' frames into the free chain, in the order given, as deletes leave it.
void MakeFree(SqFiles& f, const std::vector<size_t>& which) {
  // Positions not named in `which` stay messages, in their original order.
  std::vector<size_t> kept;
  for (size_t i = 0; i < f.offsets.size(); ++i)
    if (std::find(which.begin(), which.end(), i) == which.end()) kept.push_back(i);
  // Links one entry of a chain to its neighbours by file offset; the chain's first entry gets a
  // back link of 0 and its last a forward link of 0.
  auto link = [&f](const std::vector<size_t>& chain, size_t k) {
    SetFrameField(f, chain[k], kPrev, k > 0 ? f.offsets[chain[k - 1]] : 0);
    SetFrameField(f, chain[k], kNext, k + 1 < chain.size() ? f.offsets[chain[k + 1]] : 0);
  };
  // With MakeFree(f, {1}) on four messages, kept is {0, 2, 3}, so frame 0 links forward to frame 2
  // and frame 2 links back to frame 0, skipping frame 1.
  for (size_t k = 0; k < kept.size(); ++k) link(kept, k);
  for (size_t k = 0; k < which.size(); ++k) {
    link(which, k);
    SetFrameField(f, which[k], kType, 1);
  }
  // Both header counts follow the kept messages, so the base no longer counts the freed ones.
  PokeU32(f.sqd, 4, static_cast<uint32_t>(kept.size()));
  PokeU32(f.sqd, 8, static_cast<uint32_t>(kept.size()));
  // Header offsets 104 and 108 name the first and last message frames; an empty base gets 0 for
  // both.
  PokeU32(f.sqd, 104, kept.empty() ? 0 : f.offsets[kept.front()]);
  PokeU32(f.sqd, 108, kept.empty() ? 0 : f.offsets[kept.back()]);
  // Header offsets 112 and 116 name the first and last free frames, in the order `which` gives.
  PokeU32(f.sqd, 112, which.empty() ? 0 : f.offsets[which.front()]);
  PokeU32(f.sqd, 116, which.empty() ? 0 : f.offsets[which.back()]);
  // Rebuilds the index from only the records whose offsets belong to kept frames, so freed frames
  // can no longer be reached by message number.
  std::string sqi;
  for (const testing::SqRecord& r : SqRecordsOf(f.sqi))
    for (size_t k : kept)
      if (r.offset == f.offsets[k]) sqi += SqRecordBytes(r);
  f.sqi = sqi;
}

enum class Op { kRead, kSummary, kAppend, kDelete, kRewrite, kSetAttributes };

const char* Name(Op op) {
  switch (op) {
    case Op::kRead: return "read";
    case Op::kSummary: return "summary";
    case Op::kAppend: return "append";
    case Op::kDelete: return "delete";
    case Op::kRewrite: return "rewrite";
    case Op::kSetAttributes: return "set attributes";
  }
  return "";
}

// `index` is a message number, not a position; kAppend ignores it. Each case returns true only if
// every call it makes succeeds.
bool RunOp(Op op, MessageBase& base, Message& work, uint32_t index) {
  switch (op) {
    // Success also needs the base to report `index` as current, so a read that lands on another
    // message counts as a failure.
    case Op::kRead: return base.GoTo(index) && base.ReadCurrent() && base.current() == index;
    case Op::kSummary: {
      MessageSummary s;
      return base.ReadSummary(index, s);
    }
    case Op::kAppend: {
      Message m;
      m.from = "KTB";
      m.to = "Sysop";
      m.subject = "new";
      AddLine(m, "text");
      return base.AppendMessage(m);
    }
    case Op::kDelete: return base.GoTo(index) && base.DeleteCurrent();
    case Op::kRewrite:
      if (!base.GoTo(index)) return false;
      base.ReadCurrent();  // a frame that cannot be read must not be rewritten either
      work.subject = "changed";
      return base.RewriteCurrent();
    case Op::kSetAttributes: return base.SetAttributes(index, kMsgReceived, 0);
  }
  return false;
}

class SquishDamage : public ::testing::Test {
 protected:
  // Opens the base at stem_ into work_, which is the message that ReadCurrent fills and
  // RewriteCurrent writes.
  bool Open() {
    BaseLocation where;
    where.letter = 'S';
    where.path = stem_;
    return base_.Open(where, work_, kKindLocal);
  }
  std::string Sqd() const { return ReadRaw(stem_ + ".sqd"); }
  std::string Sqi() const { return ReadRaw(stem_ + ".sqi"); }

  // dir_ must stay declared before stem_, because stem_ is built from it during member
  // initialisation.
  ScratchDir dir_;
  std::string stem_ = dir_ / "area";
  Message work_;
  MessageBase base_;
};

TEST_F(SquishDamage, EveryOperationOnADamagedSpotFailsAndWritesNothing) {
  // Each case lists the operations expected to fail on its damage; onText leaves out delete, and
  // onLinks has only delete and rewrite.
  const std::vector<Op> onMessage = {Op::kRead, Op::kSummary, Op::kDelete, Op::kRewrite, Op::kSetAttributes};
  const std::vector<Op> onText = {Op::kRead, Op::kSummary, Op::kRewrite, Op::kSetAttributes};
  const std::vector<Op> onLinks = {Op::kDelete, Op::kRewrite};
  struct Case {
    const char* what;
    std::function<void(SqFiles&)> damage;
    uint32_t index;  // the message the operations work on
    std::vector<Op> ops;
  };
  // Damage aimed at position 1 of f.offsets hits message number 2, because FourMessages gives uids
  // 1 to 4 in order; that is why most cases work on index 2.
  const std::vector<Case> cases = {
      {"an index offset past the end of the data file",
       [](SqFiles& f) { PokeU32(f.sqi, 12, 0x7FFFFFF0); }, 2, onMessage},
      {"an index offset inside the base header", [](SqFiles& f) { PokeU32(f.sqi, 12, 100); }, 2, onMessage},
      {"a frame without the frame id", [](SqFiles& f) { SetFrameField(f, 1, 0, 0x12345678); }, 2, onMessage},
      {"a frame reaching past the end of the file",
       [](SqFiles& f) { SetFrameField(f, 3, kFrameLength, 0x7FFFFFF0); }, 4, onMessage},
      {"a message longer than its frame",
       [](SqFiles& f) { SetFrameField(f, 1, kMessageLength, FrameField(f, 1, kFrameLength) + 1); }, 2, onText},
      {"a message shorter than its header", [](SqFiles& f) { SetFrameField(f, 1, kMessageLength, 237); }, 2,
       onText},
      {"control information longer than the message",
       [](SqFiles& f) { SetFrameField(f, 1, kControlLength, FrameField(f, 1, kMessageLength)); }, 2, onText},
      {"a free frame listed as a message", [](SqFiles& f) { SetFrameField(f, 1, kType, 1); }, 2, onMessage},
      {"a neighbour that does not point back",
       [](SqFiles& f) { SetFrameField(f, 0, kNext, f.offsets[2]); }, 2, onLinks},
      {"a frame that is its own neighbour", [](SqFiles& f) { SetFrameField(f, 1, kPrev, f.offsets[1]); }, 2,
       onLinks},
      {"a first frame the header does not name", [](SqFiles& f) { PokeU32(f.sqd, 104, f.offsets[1]); }, 1,
       onLinks},
      {"a last frame that does not end the chain",
       [](SqFiles& f) { SetFrameField(f, 3, kNext, f.offsets[0]); }, 1, {Op::kAppend}},
      {"a header with a first frame but no last", [](SqFiles& f) { PokeU32(f.sqd, 108, 0); }, 1, {Op::kAppend}},
      {"a last free frame that does not end the free chain",
       [](SqFiles& f) {
         // Frees frame 1 as the only free frame, then points its forward link at frame 0, so the
         // last free frame does not end the free chain.
         MakeFree(f, {1});
         SetFrameField(f, 1, kNext, f.offsets[0]);
       },
       1, {Op::kDelete, Op::kRewrite}},
  };
  for (const Case& c : cases) {
    for (Op op : c.ops) {
      // Each operation gets freshly built and damaged files, so a write by one operation cannot
      // hide or cause a failure in the next.
      SqFiles f = FourMessages();
      c.damage(f);
      WriteSquishBase(stem_, f);
      ASSERT_TRUE(Open()) << c.what;
      EXPECT_FALSE(RunOp(op, base_, work_, c.index)) << c.what << ": " << Name(op);
      // The files on disk must match the damaged bytes exactly, which shows a failed operation
      // wrote nothing.
      EXPECT_EQ(Sqd(), f.sqd) << c.what << ": " << Name(op);
      EXPECT_EQ(Sqi(), f.sqi) << c.what << ": " << Name(op);
      base_.Close();
    }
  }
}

TEST_F(SquishDamage, ABaseHeaderThatIsNotSquishIsNotOpened) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  };
  const std::vector<Case> cases = {
      {"a header length other than 256", [](std::string& sqd) { PokeU32(sqd, 0, 512); }},
      {"a frame-header size other than 28", [](std::string& sqd) { sqd[130] = 32; }},
      {"a data file shorter than its header", [](std::string& sqd) { sqd.resize(100); }},
  };
  // Each header case rebuilds the base, and the check requires that the refused data file is left
  // byte for byte as written.
  for (const Case& c : cases) {
    SqFiles f = FourMessages();
    c.damage(f.sqd);
    WriteSquishBase(stem_, f);
    EXPECT_FALSE(Open()) << c.what;
    EXPECT_FALSE(base_.isOpen()) << c.what;
    EXPECT_EQ(Sqd(), f.sqd) << c.what;
  }
}

TEST_F(SquishDamage, ADamagedFreeChainIsLeftAloneAndTheMessageGoesToTheEnd) {
  struct Case {
    const char* what;
    std::function<void(SqFiles&)> damage;
  };
  const std::vector<Case> cases = {
      {"a free chain that runs in a circle",
       [](SqFiles& f) {
         // Frames 1 and 2 become the free chain, then frame 2's forward link points back to frame
         // 1, so a walk along it would never end.
         MakeFree(f, {1, 2});
         SetFrameField(f, 2, kNext, f.offsets[1]);
       }},
      {"a free frame past the end of the file",
       [](SqFiles& f) {
         // The header's first free frame is moved to an offset far past the end of the file.
         MakeFree(f, {1});
         PokeU32(f.sqd, 112, 0x7FFFFFF0);
       }},
      {"a free frame whose back link is wrong",
       [](SqFiles& f) {
         // Frame 2's back link names frame 0 instead of frame 1, the free frame before it.
         MakeFree(f, {1, 2});
         SetFrameField(f, 2, kPrev, f.offsets[0]);
       }},
      {"a free chain ending before the header's last free frame",
       [](SqFiles& f) {
         // Frame 1's forward link is cleared, so the free chain stops at frame 1 while the header
         // still names frame 2 as the last free frame.
         MakeFree(f, {1, 2});
         SetFrameField(f, 1, kNext, 0);
       }},
  };
  for (const Case& c : cases) {
    SqFiles f = FourMessages();
    c.damage(f);
    WriteSquishBase(stem_, f);
    ASSERT_TRUE(Open()) << c.what;
    // Appending must still succeed: damage to the free chain only stops the reuse of free frames.
    EXPECT_TRUE(RunOp(Op::kAppend, base_, work_, 0)) << c.what;
    const std::string sqd = Sqd();
    // The new message's index record points at the old file size, so its frame was appended at the
    // end rather than placed in a free frame.
    EXPECT_EQ(SqRecordsOf(Sqi()).back().offset, f.sqd.size()) << c.what;
    EXPECT_EQ(sqd.substr(112, 8), f.sqd.substr(112, 8)) << c.what;  // first and last free unchanged
    base_.Close();
  }
}

TEST_F(SquishDamage, AnIndexOutOfOrderOrCutShortIsListedAsFarAsItIsSound) {
  // Uids 5, 3, 9 put the index out of order; the 3 after 5 breaks the ascending order.
  SqFiles f = BuildSquishBase({Plain(5), Plain(3), Plain(9)});
  f.sqi += std::string(5, '\x01');  // a record cut short by a crash
  WriteSquishBase(stem_, f);
  ASSERT_TRUE(Open());
  // Only the sound part is listed: 3 is dropped because it is lower than the 5 before it, and 9 is
  // kept because it is higher.
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{5, 9}));
  ASSERT_TRUE(RunOp(Op::kAppend, base_, work_, 0));
  // The new message gets 10, one above the highest number listed.
  EXPECT_EQ(base_.numbers(), (std::vector<uint32_t>{5, 9, 10}));
  const std::vector<testing::SqRecord> records = SqRecordsOf(Sqi());
  // Reading the index back yields four whole records, with the new message last.
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[3].uid, 10u);
  EXPECT_EQ(SqMessagesOf(Sqd(), Sqi()).back().subject, "new");
}

TEST_F(SquishDamage, OverlongKludgesAndTextsStayWithinTheirFields) {
  SqMsg m = Plain(1);
  // A PID of 300 characters followed by a 100000-byte kludge, both far longer than the fields they
  // are read into.
  m.control = "\x01PID: " + std::string(300, 'p') + "\x01" + std::string(100000, 'k') + '\0';
  m.text = std::string(20000, 't') + "\r" + '\0';
  WriteSquishBase(stem_, BuildSquishBase({m}));
  ASSERT_TRUE(Open());
  ASSERT_TRUE(base_.ReadCurrent());
  // The PID is cut to 50 characters, and the text stays below its capacity instead of overrunning
  // it.
  EXPECT_EQ(work_.pid.size(), 50u);
  EXPECT_LT(work_.text.size(), work_.textCapacity);
}

}  // namespace
}  // namespace ktb
