/*
 * Edits one line of text inside a window. EditField copies the initial text into the caller's
 * string and wraps that string and the FieldState in a FieldEdit. It then alternates Draw and Key
 * until Key returns a nonzero exit code. FieldEdit changes the caller's string and state in place,
 * so the cursor and insert mode reach the caller. Its scroll offset first_ lasts for one call
 * only, and Draw moves it just enough to keep the cursor in view. NumberEnd decides whether Enter
 * may end an integer or real field.
 */
#include "setup/field_editor.h"

#include <algorithm>

#include "platform/ascii.h"

namespace ktb {
namespace {

size_t SkipDigits(std::string_view text, size_t at) {
  while (at < text.size() && IsDigit(text[at])) ++at;
  return at;
}

// One edit: the text, the cursor and the part of the text in view.
class FieldEdit {
 public:
  FieldEdit(Window& window, const FieldSpec& field, std::string& text, FieldState& state)
      : window_(window), field_(field), text_(text), state_(state) {
    // Brings a cursor kept from an earlier edit of a longer text back within the current text.
    state_.cursor = std::clamp(state_.cursor, 0, std::min(size(), LastColumn()));
  }

  void Draw() {
    const int width = std::max(1, field_.width);
    int& cursor = state_.cursor;
    // Scrolls only as far as needed. With width 10, first_ 0 and the cursor at 12, first_ becomes
    // 3 and the cursor shows in the view's last column.
    if (cursor < first_) first_ = cursor;
    if (cursor >= first_ + width) first_ = cursor - width + 1;
    const std::string_view shown = std::string_view(text_).substr(
        std::min(text_.size(), static_cast<size_t>(first_)));
    // Padding to the width blanks out whatever a longer earlier view left behind.
    window_.Write(field_.x, field_.y, PadTo(shown, field_.width), field_.attr);
    window_.SetCursor(field_.x + cursor - first_, field_.y,
                      state_.insert ? CursorShape::kBlock : CursorShape::kNormal);
    window_.Repaint();
  }

  // kFieldPolled (0) while editing goes on, otherwise the exit code.
  int Key(int key, const EnabledKeys& keys) {
    int& cursor = state_.cursor;
    switch (key) {
      case kKeyHome: cursor = 0; return 0;
      case kKeyEnd: cursor = std::min(size(), LastColumn()); return 0;
      case kKeyLeft: if (cursor > 0) --cursor; return 0;
      case kKeyRight: if (cursor < size() && cursor < LastColumn()) ++cursor; return 0;
      case kKeyIns: state_.insert = !state_.insert; return 0;
      case kKeyDel:
        if (cursor < size()) text_.erase(static_cast<size_t>(cursor), 1);
        return 0;
      // A disabled ending key returns 0, so it is swallowed and editing goes on.
      case kKeyUp: return keys.up ? kFieldUp : 0;
      case kKeyDown: return keys.down ? kFieldDown : 0;
      case kKeyPgUp: return keys.pgUp ? kFieldPgUp : 0;
      case kKeyPgDn: return keys.pgDn ? kFieldPgDn : 0;
      case kKeyBackspace:
        // The cursor moves left first, so the character before the old cursor is the one erased.
        if (cursor > 0) text_.erase(static_cast<size_t>(--cursor), 1);
        return 0;
      case kKeyTab: return keys.tab ? kFieldTab : 0;
      case kKeyEsc: return keys.esc ? kFieldEsc : 0;
      case kKeyEnter: return Enter();
      default: break;
    }
    // Keys from kKeyExtended up are special keys not handled above. Bytes 128 to 255 fall through
    // and are typed as text.
    if (key >= kKeyExtended || key < 32 || key == 127) return 0;
    Type(static_cast<char>(key));
    return 0;
  }

 private:
  int size() const { return static_cast<int>(text_.size()); }
  // The last index the cursor may take: the field's last column (or the last character
  // of a text longer than the field holds).
  int LastColumn() const { return std::max(field_.capacity(), size()) - 1; }

  int Enter() {
    if (field_.type == FieldType::kText) return kFieldEnter;
    // Example for an integer field: "12x" gives 2, so the cursor lands on 'x'. "abc" gives 0, so
    // the cursor goes to the start. An empty text gives 0, which equals its length, so it is
    // accepted.
    const size_t end = NumberEnd(text_, field_.type);
    if (end == text_.size()) return kFieldEnter;
    state_.cursor = static_cast<int>(end);
    return 0;
  }

  void Type(char c) {
    int& cursor = state_.cursor;
    const size_t at = static_cast<size_t>(cursor);
    if (state_.insert) {
      // In insert mode a full field refuses the character.
      if (size() >= field_.capacity()) return;
      text_.insert(at, 1, c);
    } else if (cursor < size()) {
      text_[at] = c;
    } else if (size() < field_.capacity()) {
      text_.push_back(c);
    } else {
      return;
    }
    // The cursor stops at the last column, not one past it.
    if (cursor < LastColumn()) ++cursor;
  }

  Window& window_;
  const FieldSpec& field_;
  std::string& text_;
  FieldState& state_;
  int first_ = 0;
};

}  // namespace

// Example for a real field, "  -1.5e3x": the blanks and the sign bring `at` to 3. The digit brings
// it to 4, the fraction to 6 and the exponent to 8, so 8 is returned.
size_t NumberEnd(std::string_view text, FieldType type) {
  size_t at = 0;
  while (at < text.size() && IsSpace(text[at])) ++at;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  const size_t digitsStart = at;
  at = SkipDigits(text, at);
  bool digits = at > digitsStart;
  if (type == FieldType::kReal) {
    if (at < text.size() && text[at] == '.') {
      const size_t fraction = SkipDigits(text, at + 1);
      // ".5" counts as a number, while a lone "." does not.
      if (digits || fraction > at + 1) {
        digits = true;
        at = fraction;
      }
    }
    if (digits && at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
      size_t exp = at + 1;
      if (exp < text.size() && (text[exp] == '+' || text[exp] == '-')) ++exp;
      const size_t expEnd = SkipDigits(text, exp);
      // An 'e' with no digits after it is left out, so "2e" ends at 1.
      if (expEnd > exp) at = expEnd;
    }
  }
  // Without digits the result is 0 even when blanks or a sign were skipped.
  return digits ? at : 0;
}

int EditField(Ui& ui, Window& window, const FieldSpec& field, std::string_view initial,
              std::string& text, const EnabledKeys& keys, FieldState& state, bool polling) {
  text = std::string(initial);
  FieldEdit edit(window, field, text, state);
  edit.Draw();
  int code = kFieldPolled;
  // When polling with no key waiting, the field is drawn once and kFieldPolled is returned.
  if (!polling || ui.KeyWaiting()) {
    while ((code = edit.Key(ui.ReadKey(), keys)) == kFieldPolled) edit.Draw();
  }
  // The cursor is hidden whatever key ended the edit.
  window.HideCursor();
  return code;
}

}  // namespace ktb
