// The interface behind MessageBase: one class per storage format (*.MSG, Hudson, Squish,
// JAM), made by MakeBaseFormat from the format tag. A format class does the file work of
// each operation on the state that MessageBase shares with it; the calling order, the
// walk past unreadable messages, the lock brackets and the kludge regeneration stay in
// MessageBase. Only message_base.cpp and the format classes use this header.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/message.h"

namespace ktb {

enum class MsgFormat : uint8_t {
  kNone = 0,  // closed
  kMsg = 1,   // Fido *.MSG directory
  kHudson = 2,
  kSquish = 3,
  kJam = 4,
};

// What MessageBase and its format share while the base is open.
struct BaseState {
  uint8_t kind = kKindEcho;
  // The base's path as the format found it (a *.MSG directory ends in '/').
  std::string path;
  std::string lastreadName;  // JAM: whose lastread record is read
  int board = 0;             // Hudson board
  Message* work = nullptr;
  std::vector<uint32_t> numbers;  // message number of each index, ascending
  uint16_t capacity = 0;
  uint16_t current = 0;           // 1-based; 0 none
  uint32_t changeStamp = 0;       // what the base looked like when the list was built
};

enum class ReadResult {
  kRead,        // the work message holds the message at current
  kUnreadable,  // this message cannot be read: the base moves on to another one
  kFailed,      // nothing can be read
};

class BaseFormat {
 public:
  explicit BaseFormat(BaseState& state) : s_(state) {}
  virtual ~BaseFormat() = default;
  BaseFormat(const BaseFormat&) = delete;
  BaseFormat& operator=(const BaseFormat&) = delete;

  // Opens the format's files and lists at most capacity valid messages in ascending
  // number order (AddEntry). lastread receives the lastread number (0 when none).
  virtual bool Open(int64_t& lastread) = 0;
  // Releases the format's files; the base is closed afterwards.
  virtual void Close() {}

  // Header and text of the message at current into m (m is empty on entry; the header's
  // reply links as indexes of the list). A format may drop messages from the list on
  // the way (EraseEntry); current then names the one read.
  virtual ReadResult ReadCurrent(Message& m) = 0;
  virtual bool ReadSummary(uint32_t index, MessageSummary& summary) = 0;
  // Stores m (control lines already in its text) as a new last message and lists it.
  virtual bool Append(Message& m) = 0;
  // Stores m over the message at current, under the same number.
  virtual bool Rewrite(Message& m) = 0;
  // Removes the stored message at current; MessageBase then erases its entry.
  virtual bool Delete() = 0;
  virtual bool SetAttributes(uint32_t index, uint16_t attributes, uint16_t extFlags) = 0;

  // The base lock; false when it cannot be had. Formats without one always succeed.
  virtual bool Lock() = 0;
  virtual void Unlock() = 0;
  // Rebuilds the list when the base changed on disk since it was built; true when it did
  // (MessageBase then finds current again by its number).
  virtual bool Refresh() = 0;
  // Makes the last change durable; false when the base's files cannot be used any more
  // (MessageBase closes the base).
  virtual bool Commit() = 0;

  // JAM keeps kludges in header subfields instead of the text.
  virtual bool KludgesInSubfields() const { return false; }

  // The list: entries are added in ascending order; an erased entry closes the gap and
  // current is cut to the new count. Formats that keep data per entry erase theirs in
  // EntryErased.
  void AddEntry(uint32_t number) { s_.numbers.push_back(number); }
  void EraseEntry(uint32_t index);
  // 0 when the number is not listed.
  uint16_t IndexOfNumber(uint32_t number) const;
  // 0 for index 0 or one outside the list.
  uint32_t NumberOfIndex(uint32_t index) const;
  // The largest index whose number is <= number (0 when none).
  uint16_t IndexAtOrBelow(int64_t number) const;

 protected:
  virtual void EntryErased(uint32_t /*index*/) {}

  BaseState& s_;
};

// The format class of a tag; nullptr for a format this program does not have.
std::unique_ptr<BaseFormat> MakeBaseFormat(MsgFormat format, BaseState& state);

}  // namespace ktb
