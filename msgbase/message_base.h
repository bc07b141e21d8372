// One open message area in one of four storage formats, seen as a list of messages by
// 1-based index with a current position. The class holds what every format shares (the
// list, current, the walk past unreadable messages, the lock around each operation);
// each format's file work is one class behind the interface of base_format.h, made by
// one factory from the base's letter.
//
// Calling order: construct; open; then any number of GoTo + ReadCurrent, ReadSummary,
// AppendMessage, RewriteCurrent (after a ReadCurrent of the same index), DeleteCurrent
// (after GoTo), SetAttributes; Close. Every operation that touches the base's files,
// except ReadSummary, takes the base lock on entry (with a refresh of the list) and
// releases it on exit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/base_format.h"
#include "msgbase/message.h"

namespace ktb {

// The format of a `MsgBase` letter: M or O *.MSG, Q Hudson, S Squish, J JAM; kNone for
// any other letter.
MsgFormat MsgFormatFromLetter(char letter);

// The list size of every base the system opens.
constexpr uint16_t kBaseCapacity = 2000;
// GoTo refuses indexes above this.
constexpr uint32_t kMaxGoToIndex = 65500;

// Where a base is: the letter of its format and what that format needs to find it.
struct BaseLocation {
  char letter = 'M';         // MsgBase letter, either case
  std::string path;          // directory (*.MSG, Hudson) or base name without extension
  int board = 0;             // Hudson board 1 to 200
  std::string lastreadName;  // JAM: the user whose lastread record is used
};

class MessageBase {
 public:
  // Only the sign of direction counts; the system passes +1.
  explicit MessageBase(int direction = +1);
  ~MessageBase();
  MessageBase(const MessageBase&) = delete;
  MessageBase& operator=(const MessageBase&) = delete;

  // Whether this program has the format a letter names.
  static bool HasFormat(char letter);

  // Opens the base. The work message is the one ReadCurrent fills and RewriteCurrent
  // writes; it must outlive the open base. False (and the base closed) when the letter
  // names no format of this program or the format cannot open the base.
  bool Open(const BaseLocation& where, Message& work, uint8_t kind,
            uint16_t capacity = kBaseCapacity);
  // A *.MSG directory.
  bool OpenMsg(std::string_view path, Message& work, uint8_t kind,
               uint16_t capacity = kBaseCapacity);
  // Back to the constructed state (lastread files are only ever read).
  void Close();

  bool GoTo(uint32_t index);
  uint32_t CurrentNumber() const;
  // Fills the work message from the current message (index 1 when current is 0). A
  // message that cannot be read is passed over; current tells which one was read.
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

  // Lock takes the base lock and refreshes the list; false when it cannot be had.
  bool Lock();
  void Unlock();
  void Refresh();
  void Commit();

  uint8_t kind() const { return state_.kind; }
  MsgFormat format() const { return format_; }
  uint16_t count() const { return static_cast<uint16_t>(state_.numbers.size()); }
  bool isOpen() const { return isOpen_; }
  const std::string& path() const { return state_.path; }
  const std::string& lastreadName() const { return state_.lastreadName; }
  uint16_t current() const { return state_.current; }
  int direction() const { return direction_; }
  uint16_t defaultZone() const { return defaultZone_; }
  void SetDefaultZone(uint16_t zone) { defaultZone_ = zone; }
  Message* work() const { return state_.work; }
  const std::vector<uint32_t>& numbers() const { return state_.numbers; }
  uint16_t capacity() const { return state_.capacity; }
  bool locked() const { return locked_; }
  uint32_t changeStamp() const { return state_.changeStamp; }

 private:
  // Moves current on after a message that could not be read; false when the walk has
  // nowhere to go or has come full circle since BeginWalk.
  bool Step();
  void BeginWalk();

  bool ValidIndex(uint32_t index) const { return index >= 1 && index <= count(); }
  // Regenerates m's control lines for a write; false, and m as it was, when they do not
  // all fit its text capacity.
  bool PrepareForWrite(Message& m) const;
  void FinishHeaderRead(Message& m) const;

  MsgFormat format_ = MsgFormat::kNone;
  bool isOpen_ = false;
  int direction_;
  int constructedDirection_;  // Close returns to it
  uint16_t defaultZone_ = 0;
  bool locked_ = false;
  BaseState state_;
  std::unique_ptr<BaseFormat> impl_;

  // Where the current ReadCurrent's walk began, and the direction it left there.
  uint16_t walkStart_ = 0;
  int walkLeave_ = 0;
};

}  // namespace ktb
