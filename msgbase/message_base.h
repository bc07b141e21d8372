// One open message area in one of four storage formats, seen as a list of messages by
// 1-based index with a current position. One class: every operation switches on the
// format tag, and each format's file work lives in its own source file (msg_fido.cpp for
// *.MSG).
//
// Calling order: construct; open; then any number of GoTo + ReadCurrent, ReadSummary,
// AppendMessage, RewriteCurrent (after a ReadCurrent of the same index), DeleteCurrent
// (after GoTo), SetAttributes; Close. Every operation that touches the base's files,
// except ReadSummary, takes the base lock on entry and releases it on exit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/message.h"

namespace ktb {

enum class MsgFormat : uint8_t {
  kNone = 0,    // closed
  kMsg = 1,     // Fido *.MSG directory
  kHudson = 2,
  kSquish = 3,
  kJam = 4,
};

// The format of a `MsgBase` letter: M or O *.MSG, Q Hudson, S Squish, J JAM; kNone for
// any other letter.
MsgFormat MsgFormatFromLetter(char letter);

// The list size of every base the system opens.
constexpr uint16_t kBaseCapacity = 2000;
// GoTo refuses indexes above this.
constexpr uint32_t kMaxGoToIndex = 65500;

class MessageBase {
 public:
  // Only the sign of direction counts; the system passes +1.
  explicit MessageBase(int direction = +1);
  ~MessageBase();
  MessageBase(const MessageBase&) = delete;
  MessageBase& operator=(const MessageBase&) = delete;

  // A *.MSG directory. The work message is the one ReadCurrent fills and RewriteCurrent
  // writes; it must outlive the open base.
  bool OpenMsg(std::string_view path, Message& work, uint8_t kind,
               uint16_t capacity = kBaseCapacity);
  // Back to the constructed state (lastread files are only ever read).
  void Close();

  bool GoTo(uint32_t index);
  uint32_t CurrentNumber() const;
  // Fills the work message from the current message (index 1 when current is 0). A
  // *.MSG message that cannot be read is passed over; current tells which one was read.
  bool ReadCurrent();
  // The stored header of an index; touches neither current nor the work message.
  bool ReadSummary(uint32_t index, MessageSummary& summary);
  // Stores m as the new last message. m's control lines are regenerated for the base's
  // kind; its text keeps them afterwards. Fails, writing nothing and leaving m as it was,
  // when m's text has no room for all of its kludge lines and its tear line.
  bool AppendMessage(Message& m);
  // Likewise for the work message: a text too full for its control lines leaves the stored
  // message as it was.
  bool RewriteCurrent();
  bool DeleteCurrent();
  // Stores the attribute set in the stored header of the index; nothing else changes.
  bool SetAttributes(uint32_t index, uint16_t attributes, uint16_t extFlags);

  bool Lock();
  void Unlock();
  void Refresh();
  void Commit();

  uint8_t kind() const { return kind_; }
  MsgFormat format() const { return format_; }
  uint16_t count() const { return static_cast<uint16_t>(numbers_.size()); }
  bool isOpen() const { return isOpen_; }
  const std::string& path() const { return path_; }
  const std::string& lastreadName() const { return lastreadName_; }
  uint16_t current() const { return current_; }
  int direction() const { return direction_; }
  uint16_t defaultZone() const { return defaultZone_; }
  void SetDefaultZone(uint16_t zone) { defaultZone_ = zone; }
  Message* work() const { return work_; }
  const std::vector<uint32_t>& numbers() const { return numbers_; }
  uint16_t capacity() const { return capacity_; }
  bool locked() const { return locked_; }
  uint32_t changeStamp() const { return changeStamp_; }

 private:
  // Moves current on after a message that could not be read; false when the walk has
  // nowhere to go or has come full circle since BeginWalk.
  bool Step();
  void BeginWalk();

  bool BeginOpen(MsgFormat format, std::string path, Message& work, uint8_t kind,
                 uint16_t capacity);
  void FinishOpen(int64_t lastread);
  bool ValidIndex(uint32_t index) const { return index >= 1 && index <= numbers_.size(); }
  // 0 when the number is not listed.
  uint16_t IndexOfNumber(uint32_t number) const;
  // 0 for index 0 or one outside the list.
  uint32_t NumberOfIndex(uint32_t index) const;
  // The largest index whose number is <= number (0 when none).
  uint16_t IndexAtOrBelow(int64_t number) const;
  void AddEntry(uint32_t number);
  void EraseEntry(uint32_t index);
  // Regenerates m's control lines for a write; false, and m as it was, when they do not
  // all fit its text capacity.
  bool PrepareForWrite(Message& m) const;
  void FinishHeaderRead(Message& m) const;

  // *.MSG (msg_fido.cpp).
  bool MsgBuildList();
  int64_t MsgReadLastread() const;
  bool MsgReadCurrent();
  bool MsgReadSummary(uint32_t index, MessageSummary& summary) const;
  bool MsgAppend(Message& m);
  bool MsgRewriteCurrent();
  bool MsgDeleteCurrent();
  bool MsgSetAttributes(uint32_t index, uint16_t attributes);
  std::string MsgFilePath(uint32_t index) const;
  std::string MsgFileBytes(const Message& m) const;
  std::string MsgNewExtension() const;
  // The smallest number from `from` on that no *.MSG name in the directory uses (0 when
  // the numbers run out).
  uint32_t MsgNextFreeNumber(uint32_t from) const;

  uint8_t kind_ = kKindEcho;
  MsgFormat format_ = MsgFormat::kNone;
  bool isOpen_ = false;
  std::string path_;
  std::string lastreadName_;
  uint16_t current_ = 0;
  int direction_;
  int constructedDirection_;  // Close returns to it
  uint16_t defaultZone_ = 0;
  Message* work_ = nullptr;
  std::vector<uint32_t> numbers_;
  uint16_t capacity_ = 0;
  bool locked_ = false;
  uint32_t changeStamp_ = 0;

  // Where the current ReadCurrent's walk began, and the direction it left there.
  uint16_t walkStart_ = 0;
  int walkLeave_ = 0;

  // Per-format data. *.MSG: the file name of each listed number, as found on disk.
  std::vector<std::string> msgNames_;
};

}  // namespace ktb
