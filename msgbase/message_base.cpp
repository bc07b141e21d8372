/*
 * Implements the shared list, current position, lock and walk on top of one BaseFormat made from
 * the letter. Open sets the shared state the format reads, opens it and places current at the
 * listed index at or below the lastread number. Each write takes the lock, whose refresh may
 * change the list, checks again, runs the format's operation, commits when it succeeds and
 * unlocks. ReadCurrent passes over unreadable messages with BeginWalk and Step. The index lookups
 * binary search the number list, so it must stay in ascending order.
 */
#include "msgbase/message_base.h"

#include <algorithm>
#include <new>
#include <string>

#include "msgbase/kludges.h"
#include "platform/ascii.h"

namespace ktb {

MsgFormat MsgFormatFromLetter(char letter) {
  switch (AsciiUpper(letter)) {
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

void BaseFormat::EraseEntry(uint32_t index) {
  // Out-of-range indexes are ignored; EntryErased lets the format drop its own data for the same
  // index, and current is clamped, so current 5 of 5 becomes 4.
  if (index < 1 || index > s_.numbers.size()) return;
  s_.numbers.erase(s_.numbers.begin() + (index - 1));
  EntryErased(index);
  s_.current = std::min<uint16_t>(s_.current, static_cast<uint16_t>(s_.numbers.size()));
}

uint16_t BaseFormat::IndexOfNumber(uint32_t number) const {
  if (number == 0) return 0;
  auto it = std::lower_bound(s_.numbers.begin(), s_.numbers.end(), number);
  // Indexes start at 1, so 0 means the number is not listed.
  if (it == s_.numbers.end() || *it != number) return 0;
  return static_cast<uint16_t>(it - s_.numbers.begin() + 1);
}

uint32_t BaseFormat::NumberOfIndex(uint32_t index) const {
  return index >= 1 && index <= s_.numbers.size() ? s_.numbers[index - 1] : 0;
}

uint16_t BaseFormat::IndexAtOrBelow(int64_t number) const {
  if (number <= 0) return 0;
  // Counts the numbers at or below number, which is the index of the last of them: numbers 2, 5, 9
  // and number 7 give 2.
  auto it = std::upper_bound(s_.numbers.begin(), s_.numbers.end(), static_cast<uint64_t>(number),
                             [](uint64_t n, uint32_t v) { return n < v; });
  return static_cast<uint16_t>(it - s_.numbers.begin());
}

MessageBase::MessageBase(int direction)
    : direction_(Sign(direction)), constructedDirection_(direction_) {}

MessageBase::~MessageBase() { Close(); }

bool MessageBase::HasFormat(char letter) {
  // The probe state only lets the factory run; the format it makes is dropped at once.
  BaseState probe;
  return MakeBaseFormat(MsgFormatFromLetter(letter), probe) != nullptr;
}

void MessageBase::Close() {
  if (locked_) Unlock();
  if (impl_) impl_->Close();
  impl_.reset();
  format_ = MsgFormat::kNone;
  isOpen_ = false;
  direction_ = constructedDirection_;
  state_ = BaseState{};
  walkStart_ = 0;
  walkLeave_ = 0;
}

bool MessageBase::Open(const BaseLocation& where, Message& work, uint8_t kind, uint16_t capacity) {
  if (isOpen_ || impl_) Close();
  // A zero capacity opens nothing.
  if (capacity < 1) return false;
  const MsgFormat format = MsgFormatFromLetter(where.letter);
  try {
    state_.numbers.reserve(capacity);
    impl_ = MakeBaseFormat(format, state_);
  } catch (const std::bad_alloc&) {
    Close();
    return false;
  }
  if (!impl_) {
    Close();
    return false;
  }
  // The format holds this same state, so these values must be in place before its Open reads them.
  state_.capacity = capacity;
  state_.kind = kind;
  state_.path = where.path;
  state_.board = where.board;
  state_.lastreadName = where.lastreadName;
  state_.work = &work;
  format_ = format;
  int64_t lastread = 0;
  bool opened = false;
  try {
    opened = impl_->Open(lastread);
  } catch (const std::bad_alloc&) {
    opened = false;
  }
  if (!opened) {
    Close();
    return false;
  }
  // The clamp keeps current within count.
  state_.current = std::min(impl_->IndexAtOrBelow(lastread), count());
  isOpen_ = true;
  return true;
}

bool MessageBase::OpenMsg(std::string_view path, Message& work, uint8_t kind, uint16_t capacity) {
  BaseLocation where;
  where.letter = 'M';
  where.path = std::string(path);
  return Open(where, work, kind, capacity);
}

bool MessageBase::GoTo(uint32_t index) {
  // Indexes past the list would make the next read look outside it.
  if (!isOpen_ || index > kMaxGoToIndex || index > count()) return false;
  state_.current = static_cast<uint16_t>(index);
  return true;
}

uint32_t MessageBase::CurrentNumber() const {
  return ValidIndex(state_.current) ? state_.numbers[state_.current - 1] : 0;
}

void MessageBase::BeginWalk() {
  walkStart_ = state_.current;
  walkLeave_ = direction_;
  const uint16_t n = count();
  // At an end the way out is forced, whatever direction_ holds.
  if (state_.current <= 1) walkLeave_ = +1;
  if (state_.current >= n) walkLeave_ = -1;
}

bool MessageBase::Step() {
  const uint16_t n = count();
  if (n == 0) return false;
  if (direction_ == 0 || n == 1) return false;
  uint16_t& current = state_.current;
  // The walk turns at either end and goes on in the new direction.
  if (current <= 1) direction_ = +1;
  if (current >= n) direction_ = -1;
  // With 3 messages, starting at 2 going +1: current goes 3, 2, 1, then 2 again leaving +1, and
  // the walk ends there; 2 is tried again on the way down.
  current = static_cast<uint16_t>(current + direction_);
  // Full circle: back at the start, about to leave it the way it was left the first time.
  // At an end the way out is forced, so arriving there closes the circle.
  int leave = direction_;
  if (current <= 1) leave = +1;
  if (current >= n) leave = -1;
  return !(current == walkStart_ && leave == walkLeave_);
}

bool MessageBase::Lock() {
  if (!isOpen_ || !impl_->Lock()) return false;
  locked_ = true;
  // locked_ is set first because Refresh does nothing without it.
  Refresh();
  return true;
}

void MessageBase::Unlock() {
  if (locked_ && impl_) impl_->Unlock();
  locked_ = false;
}

void MessageBase::Refresh() {
  // Only under the lock: another program may be changing the base otherwise.
  if (!isOpen_ || !locked_) return;
  const uint32_t number = CurrentNumber();
  // Current is found again by its number; if that message went, current falls to the listed one
  // below it.
  if (impl_->Refresh()) state_.current = std::min(impl_->IndexAtOrBelow(number), count());
}

void MessageBase::Commit() {
  // A failed commit closes the base.
  if (isOpen_ && !impl_->Commit()) Close();
}

void MessageBase::FinishHeaderRead(Message& m) const {
  if (m.dest.zone == 0) m.dest.zone = static_cast<int16_t>(defaultZone_);
  if (m.orig.zone == 0) m.orig.zone = static_cast<int16_t>(defaultZone_);
}

bool MessageBase::ReadCurrent() {
  if (!isOpen_ || count() == 0 || state_.work == nullptr) return false;
  Message& m = *state_.work;
  // A lock that cannot be had does not stop the read.
  const bool haveLock = Lock();  // the read goes on without it
  bool ok = false;
  if (count() > 0) {  // the refresh under the lock may have found the base emptied
    if (state_.current == 0) state_.current = 1;
    BeginWalk();
    for (;;) {
      // Each attempt starts from an empty message, so nothing from an unreadable one is kept.
      m.Clear();
      const ReadResult r = impl_->ReadCurrent(m);
      if (r == ReadResult::kRead) {
        ok = true;
        break;
      }
      // kFailed ends the walk; any other result that is not a read moves on, unless the walk is
      // over.
      if (r == ReadResult::kFailed || !Step()) break;
    }
  }
  if (ok) FinishHeaderRead(m);
  if (haveLock) Unlock();
  return ok;
}

bool MessageBase::ReadSummary(uint32_t index, MessageSummary& summary) {
  if (!isOpen_ || !ValidIndex(index)) return false;
  return impl_->ReadSummary(index, summary);
}

bool MessageBase::PrepareForWrite(Message& m) const {
  // Kept so that a failure can give the caller back its text and export form.
  const std::string given = m.text;
  const bool givenInExportForm = m.textInExportForm;
  StripControlLines(m);
  ToExportForm(m);
  if (WriteKludges(m, state_.kind, impl_->KludgesInSubfields())) return true;
  // Too full for its own kludges and tear line: nothing is written, and the caller keeps
  // its message as it gave it.
  m.text = given;
  m.textInExportForm = givenInExportForm;
  return false;
}

bool MessageBase::AppendMessage(Message& m) {
  // Capacity is checked again under the lock because the refresh may have grown the list.
  if (!isOpen_ || count() >= state_.capacity) return false;
  if (!Lock()) return false;
  if (count() >= state_.capacity || !PrepareForWrite(m)) {
    Unlock();
    return false;
  }
  const bool ok = impl_->Append(m);
  if (ok) Commit();
  Unlock();
  // Runs whether or not the append succeeded, so the caller gets its text back out of export form,
  // with the regenerated control lines still in it.
  FromExportForm(m);
  return ok;
}

bool MessageBase::RewriteCurrent() {
  if (!isOpen_ || state_.work == nullptr || !ValidIndex(state_.current)) return false;
  if (!Lock()) return false;
  // The refresh under the lock may have shrunk the list below current.
  if (!ValidIndex(state_.current) || !PrepareForWrite(*state_.work)) {
    Unlock();
    return false;
  }
  const bool ok = impl_->Rewrite(*state_.work);
  Unlock();
  FromExportForm(*state_.work);
  return ok;
}

bool MessageBase::DeleteCurrent() {
  if (!isOpen_ || !ValidIndex(state_.current)) return false;
  if (!Lock()) return false;
  bool ok = ValidIndex(state_.current) && impl_->Delete();
  if (ok) {
    // The entry leaves the list only once the format has deleted the message, keeping list and
    // format data aligned.
    impl_->EraseEntry(state_.current);
    Commit();
  }
  Unlock();
  return ok;
}

bool MessageBase::SetAttributes(uint32_t index, uint16_t attributes, uint16_t extFlags) {
  if (!isOpen_ || !ValidIndex(index)) return false;
  if (!Lock()) return false;
  const bool ok = ValidIndex(index) && impl_->SetAttributes(index, attributes, extFlags);
  Unlock();
  return ok;
}

}  // namespace ktb
