#include "msgbase/message_base.h"

#include <algorithm>
#include <new>
#include <string>

#include "msgbase/kludges.h"

namespace ktb {

MsgFormat MsgFormatFromLetter(char letter) {
  switch (letter) {
    case 'M':
    case 'O': return MsgFormat::kMsg;
    case 'Q': return MsgFormat::kHudson;
    case 'S': return MsgFormat::kSquish;
    case 'J': return MsgFormat::kJam;
    default: return MsgFormat::kNone;
  }
}

namespace {

int Sign(int v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

}  // namespace

MessageBase::MessageBase(int direction)
    : direction_(Sign(direction)), constructedDirection_(direction_) {}

MessageBase::~MessageBase() { Close(); }

void MessageBase::Close() {
  if (locked_) Unlock();
  kind_ = kKindEcho;
  format_ = MsgFormat::kNone;
  isOpen_ = false;
  path_.clear();
  lastreadName_.clear();
  current_ = 0;
  direction_ = constructedDirection_;
  work_ = nullptr;
  numbers_.clear();
  numbers_.shrink_to_fit();
  capacity_ = 0;
  changeStamp_ = 0;
  walkStart_ = 0;
  walkLeave_ = 0;
  msgNames_.clear();
  msgNames_.shrink_to_fit();
}

bool MessageBase::BeginOpen(MsgFormat format, std::string path, Message& work, uint8_t kind,
                            uint16_t capacity) {
  if (isOpen_ || format_ != MsgFormat::kNone) Close();
  if (capacity < 1) return false;
  try {
    numbers_.reserve(capacity);
    if (format == MsgFormat::kMsg) msgNames_.reserve(capacity);
  } catch (const std::bad_alloc&) {
    Close();
    return false;
  }
  capacity_ = capacity;
  kind_ = kind;
  path_ = std::move(path);
  work_ = &work;
  format_ = format;
  return true;
}

void MessageBase::FinishOpen(int64_t lastread) {
  current_ = std::min(IndexAtOrBelow(lastread), count());
  isOpen_ = true;
}

bool MessageBase::OpenMsg(std::string_view path, Message& work, uint8_t kind, uint16_t capacity) {
  if (!BeginOpen(MsgFormat::kMsg, std::string(path), work, kind, capacity)) return false;
  if (!MsgBuildList()) {
    Close();
    return false;
  }
  FinishOpen(MsgReadLastread());
  return true;
}

bool MessageBase::GoTo(uint32_t index) {
  // Indexes past the list would make the next read look outside it.
  if (!isOpen_ || index > kMaxGoToIndex || index > count()) return false;
  current_ = static_cast<uint16_t>(index);
  return true;
}

uint32_t MessageBase::CurrentNumber() const { return NumberOfIndex(current_); }

uint16_t MessageBase::IndexOfNumber(uint32_t number) const {
  if (number == 0) return 0;
  auto it = std::lower_bound(numbers_.begin(), numbers_.end(), number);
  if (it == numbers_.end() || *it != number) return 0;
  return static_cast<uint16_t>(it - numbers_.begin() + 1);
}

uint32_t MessageBase::NumberOfIndex(uint32_t index) const {
  return ValidIndex(index) ? numbers_[index - 1] : 0;
}

uint16_t MessageBase::IndexAtOrBelow(int64_t number) const {
  if (number <= 0) return 0;
  auto it = std::upper_bound(numbers_.begin(), numbers_.end(), static_cast<uint64_t>(number),
                             [](uint64_t n, uint32_t v) { return n < v; });
  return static_cast<uint16_t>(it - numbers_.begin());
}

void MessageBase::AddEntry(uint32_t number) { numbers_.push_back(number); }

void MessageBase::EraseEntry(uint32_t index) {
  numbers_.erase(numbers_.begin() + (index - 1));
  switch (format_) {
    case MsgFormat::kMsg: msgNames_.erase(msgNames_.begin() + (index - 1)); break;
    default: break;
  }
  current_ = std::min(current_, count());
}

void MessageBase::BeginWalk() {
  walkStart_ = current_;
  walkLeave_ = direction_;
  const uint16_t n = count();
  if (current_ <= 1) walkLeave_ = +1;
  if (current_ >= n) walkLeave_ = -1;
}

bool MessageBase::Step() {
  const uint16_t n = count();
  if (n == 0) return false;
  if (direction_ == 0 || n == 1) return false;
  // The walk turns at either end and goes on in the new direction.
  if (current_ <= 1) direction_ = +1;
  if (current_ >= n) direction_ = -1;
  current_ = static_cast<uint16_t>(current_ + direction_);
  // Full circle: back at the start, about to leave it the way it was left the first time.
  // At an end the way out is forced, so arriving there closes the circle.
  int leave = direction_;
  if (current_ <= 1) leave = +1;
  if (current_ >= n) leave = -1;
  return !(current_ == walkStart_ && leave == walkLeave_);
}

bool MessageBase::Lock() {
  if (!isOpen_) return false;
  switch (format_) {
    case MsgFormat::kMsg:
      // *.MSG has no lock file: other programs work file by file.
      locked_ = true;
      return true;
    default: return false;
  }
}

void MessageBase::Unlock() { locked_ = false; }

void MessageBase::Refresh() {
  // *.MSG is never refreshed: its list is only what this base wrote and deleted.
}

void MessageBase::Commit() {
  // *.MSG writes each message file whole; nothing is buffered across operations.
}

void MessageBase::FinishHeaderRead(Message& m) const {
  if (m.dest.zone == 0) m.dest.zone = static_cast<int16_t>(defaultZone_);
  if (m.orig.zone == 0) m.orig.zone = static_cast<int16_t>(defaultZone_);
}

bool MessageBase::ReadCurrent() {
  if (!isOpen_ || count() == 0 || work_ == nullptr) return false;
  work_->Clear();
  if (current_ == 0) current_ = 1;
  BeginWalk();
  const bool haveLock = Lock();  // the read goes on without it
  bool ok = false;
  switch (format_) {
    case MsgFormat::kMsg: ok = MsgReadCurrent(); break;
    default: break;
  }
  if (ok) FinishHeaderRead(*work_);
  if (haveLock) Unlock();
  return ok;
}

bool MessageBase::ReadSummary(uint32_t index, MessageSummary& summary) {
  if (!isOpen_ || !ValidIndex(index)) return false;
  switch (format_) {
    case MsgFormat::kMsg: return MsgReadSummary(index, summary);
    default: return false;
  }
}

bool MessageBase::PrepareForWrite(Message& m) const {
  const std::string given = m.text;
  const bool givenInExportForm = m.textInExportForm;
  StripControlLines(m);
  ToExportForm(m);
  if (WriteKludges(m, kind_, format_ == MsgFormat::kJam)) return true;
  // Too full for its own kludges and tear line: nothing is written, and the caller keeps
  // its message as it gave it.
  m.text = given;
  m.textInExportForm = givenInExportForm;
  return false;
}

bool MessageBase::AppendMessage(Message& m) {
  if (!isOpen_ || count() >= capacity_) return false;
  if (!Lock()) return false;
  if (!PrepareForWrite(m)) {
    Unlock();
    return false;
  }
  bool ok = false;
  switch (format_) {
    case MsgFormat::kMsg: ok = MsgAppend(m); break;
    default: break;
  }
  if (ok) Commit();
  Unlock();
  FromExportForm(m);
  return ok;
}

bool MessageBase::RewriteCurrent() {
  if (!isOpen_ || work_ == nullptr || !ValidIndex(current_)) return false;
  if (!Lock()) return false;
  if (!PrepareForWrite(*work_)) {
    Unlock();
    return false;
  }
  bool ok = false;
  switch (format_) {
    case MsgFormat::kMsg: ok = MsgRewriteCurrent(); break;
    default: break;
  }
  Unlock();
  FromExportForm(*work_);
  return ok;
}

bool MessageBase::DeleteCurrent() {
  if (!isOpen_ || !ValidIndex(current_)) return false;
  if (!Lock()) return false;
  bool ok = false;
  switch (format_) {
    case MsgFormat::kMsg: ok = MsgDeleteCurrent(); break;
    default: break;
  }
  if (ok) {
    EraseEntry(current_);
    Commit();
  }
  Unlock();
  return ok;
}

bool MessageBase::SetAttributes(uint32_t index, uint16_t attributes, uint16_t extFlags) {
  if (!isOpen_ || !ValidIndex(index)) return false;
  if (!Lock()) return false;
  bool ok = false;
  switch (format_) {
    case MsgFormat::kMsg:
      // The *.MSG header has no room for extended flags.
      (void)extFlags;
      ok = MsgSetAttributes(index, attributes);
      break;
    default: break;
  }
  Unlock();
  return ok;
}

}  // namespace ktb
