/*
 * Keeps the fields' specs, values and cursors. Run edits one field at a time with EditField and
 * carries each field's cursor and the form-wide insert mode from one edit to the next. Fields must
 * be added before Run. current_ is clamped at the top of every pass, which keeps Up on the first
 * field and Enter on the last one inside the form.
 */
#include "setup/form.h"

#include <algorithm>

namespace ktb {

int Form::AddField(FieldType type, int x, int y, int width, std::string value, uint8_t attr,
                   int maxLength) {
  // A field beyond the limit is not added.
  if (fields_.size() >= kFormMaxFields) return -1;
  Field f;
  f.spec.x = x;
  f.spec.y = y;
  f.spec.width = width;
  f.spec.maxLength = maxLength;
  f.spec.attr = attr;
  f.spec.type = type;
  f.value = std::move(value);
  fields_.push_back(std::move(f));
  return static_cast<int>(fields_.size()) - 1;
}

int Form::Run() {
  // Also guards the clamp below, whose upper bound would be -1 for an empty form.
  if (fields_.empty()) return 1;
  // All fields are drawn first, so the ones not being edited are visible.
  for (const Field& f : fields_) window_.Write(f.spec.x, f.spec.y, PadTo(f.value, f.spec.width), f.spec.attr);
  window_.Repaint();
  EnabledKeys keys;
  keys.tab = keys.up = keys.down = keys.esc = true;
  for (;;) {
    // With 3 fields, Enter on the last one makes current_ 3, which clamps back to 2.
    current_ = std::clamp(current_, 0, count() - 1);
    Field& f = fields_[static_cast<size_t>(current_)];
    FieldState state{f.cursor, insert_};
    std::string edited;
    const int code = EditField(ui_, window_, f.spec, f.value, edited, keys, state);
    f.cursor = state.cursor;
    insert_ = state.insert;
    if (idle_) {
      window_.HideCursor();
      // The idle callback runs before the edited text is stored, so value() still gives the
      // field's previous text there.
      idle_();
    }
    // The edited text is kept whatever the exit key, including Esc.
    f.value = std::move(edited);
    switch (code) {
      case kFieldEnter:
      case kFieldDown:
      case kFieldTab: ++current_; break;
      case kFieldUp: --current_; break;
      case kFieldEsc: return 1;
      default: break;
    }
  }
}

}  // namespace ktb
