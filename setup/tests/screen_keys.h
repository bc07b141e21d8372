// Scripted keys and screen reading for the toolkit tests.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <variant>

#include "platform/screen.h"

namespace ktb::setup_test {

// A key code or a text typed character by character.
using Key = std::variant<int, const char*>;

inline void Type(MemoryScreen& s, std::initializer_list<Key> keys) {
  for (const Key& k : keys) {
    if (const int* code = std::get_if<int>(&k)) {
      s.PushKey(*code);
    } else {
      s.PushText(std::get<const char*>(k));
    }
  }
}

// A memory screen that calls a hook whenever a key is read while none is queued (the
// program waits for the sysop): the test looks at the screen then, and may type the next
// keys.
class WatchedScreen : public MemoryScreen {
 public:
  std::function<void(WatchedScreen&)> onWait;
  int ReadKey() override {
    if (!KeyWaiting() && onWait) onWait(*this);
    return MemoryScreen::ReadKey();
  }
};

// Columns [col, col + width) of a row.
inline std::string Text(const MemoryScreen& s, int col, int row, int width) {
  return s.RowText(row).substr(static_cast<size_t>(col - 1), static_cast<size_t>(width));
}

}  // namespace ktb::setup_test
