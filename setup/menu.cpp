/*
 * Run is the menu's loop. Settle first pulls the selection into range and onto an enabled item.
 * Each pass then draws the rows, reports idleness when no key waits, reads one key, and either
 * returns a code or moves the highlight. Movement goes through MoveTo, which clamps the target,
 * lets NearestEnabled skip disabled items and calls Follow to scroll. The selection and the top
 * row survive between calls to Run, so a polling caller resumes where it left off.
 */
#include "setup/menu.h"

#include <algorithm>

#include "platform/ascii.h"

namespace ktb {
namespace {

// The first non-blank character, upper-cased: "  Save" gives 'S'. An all-blank item gives '\0',
// which no hot key can match.
char HotLetter(const std::string& item) {
  for (char c : item) {
    if (c != ' ') return AsciiUpper(c);
  }
  return '\0';
}

}  // namespace

MenuColors MenuColors::Of(const ColorScheme& scheme, Color fore, Color back, Color bar) {
  MenuColors c;
  c.normal = scheme.Attr(fore, back);
  c.highlight = scheme.BarAttr(fore, bar);
  c.disabled = scheme.Attr(kDarkGray, back);
  return c;
}

Menu::Menu(Ui& ui, Window& window, const MenuPlace& place, std::vector<std::string> items,
           const EnabledKeys& keys, const MenuColors& colors, bool polling)
    : ui_(ui), window_(window), place_(place), keys_(keys), colors_(colors), polling_(polling) {
  SetItems(std::move(items));
}

void Menu::SetItems(std::vector<std::string> items) {
  // Replacing the items enables all of them again, so SetEnabled calls must come after SetItems.
  if (items.size() > kMenuMaxItems) items.resize(kMenuMaxItems);
  items_ = std::move(items);
  enabled_.assign(items_.size(), true);
}

void Menu::SetItem(int index, std::string text) {
  if (index >= 0 && index < count()) items_[static_cast<size_t>(index)] = std::move(text);
}

void Menu::SetEnabled(int index, bool enabled) {
  if (index >= 0 && index < count()) enabled_[static_cast<size_t>(index)] = enabled;
}

bool Menu::enabled(int index) const {
  return index >= 0 && index < count() && enabled_[static_cast<size_t>(index)];
}

int Menu::NearestEnabled(int index, int step) const {
  // Example: five items with 2 and 3 disabled; from 3 going down the search finds 4, and going up
  // it finds 1. Only when nothing lies in the step's direction does the second loop look the other
  // way.
  for (int i = index; i >= 0 && i < count(); i += step) {
    if (enabled(i)) return i;
  }
  for (int i = index; i >= 0 && i < count(); i -= step) {
    if (enabled(i)) return i;
  }
  return index;  // nothing is enabled: the highlight stays where it was put
}

void Menu::Follow() {
  if (selected_ < first_) first_ = selected_;
  // With 10 rows, first_ at 0 and the selection at 25, the top moves to 16, so the selection sits
  // on the bottom row.
  if (selected_ >= first_ + place_.rows) first_ = selected_ - place_.rows + 1;
  if (first_ < 0) first_ = 0;
}

void Menu::Settle() {
  if (items_.empty()) {
    selected_ = -1;
    first_ = 0;
    return;
  }
  selected_ = NearestEnabled(std::clamp(selected_, 0, count() - 1), 1);
  Follow();
}

void Menu::MoveTo(int index, int step) {
  if (items_.empty()) return;
  selected_ = NearestEnabled(std::clamp(index, 0, count() - 1), step);
  Follow();
}

int Menu::HotKey(int key) {
  // Extended keys, control keys, the blank and DEL are never hot keys.
  if (!hotKeys_ || key >= kKeyExtended || key <= ' ' || key == 127) return kMenuIdle;
  const char letter = AsciiUpper(static_cast<char>(key));
  int found = -1, matches = 0;
  // The search starts just after the selection, wraps around and ends on the selection itself, so
  // repeated presses cycle through the items that share a letter. With "Add", "Alter" and "Back"
  // and 0 selected, A moves to "Alter" but counts two matches, so nothing is chosen.
  for (int step = 1; step <= count(); ++step) {
    const int i = (selected_ + step) % count();
    if (!enabled(i) || HotLetter(items_[static_cast<size_t>(i)]) != letter) continue;
    if (found < 0) found = i;
    ++matches;
  }
  if (found < 0) return kMenuIdle;
  selected_ = found;
  Follow();
  return matches == 1 ? found : kMenuIdle;
}

void Menu::Draw(bool highlight) {
  for (int row = 0; row < place_.rows; ++row) {
    const int index = first_ + row;
    const bool exists = index >= 0 && index < count();
    uint8_t attr = colors_.normal;
    if (exists && highlight && index == selected_) {
      attr = colors_.highlight;
    } else if (exists && !enabled(index)) {
      attr = colors_.disabled;
    }
    window_.Write(place_.x, place_.y + row,
                  PadTo(exists ? std::string_view(items_[static_cast<size_t>(index)]) : "",
                        place_.width),
                  attr);
  }
  window_.Repaint();
}

int Menu::Run() {
  Settle();
  for (;;) {
    Draw(true);
    if (!ui_.KeyWaiting()) {
      // A polling menu calls idle_ and returns kMenuIdle once. On the next call, with still no
      // key, idle_ runs again and ReadKey then waits.
      if (idle_) idle_();
      if (polling_ && !idleReported_) {
        idleReported_ = true;
        return kMenuIdle;
      }
    }
    const int key = ui_.ReadKey();
    idleReported_ = false;
    switch (key) {
      case kKeyEnter:
        // Enter on a disabled item, or on an empty menu whose selection is -1, does nothing.
        if (enabled(selected_)) return selected_;
        break;
      case kKeyEsc:
        if (keys_.esc) {
          Draw(false);
          return kMenuEsc;
        }
        break;
      case kKeyTab:
        if (keys_.tab) {
          Draw(false);
          return kMenuTab;
        }
        break;
      case kKeyIns:
        if (keys_.ins) {
          Draw(false);
          return kMenuIns;
        }
        break;
      case kKeyDel:
        if (keys_.del) return kMenuDel;
        break;
      case kKeyLeft:
        if (keys_.left) return kMenuLeft;
        break;
      case kKeyRight:
        if (keys_.right) return kMenuRight;
        break;
      case kKeyHome: MoveTo(0, 1); break;
      case kKeyEnd: MoveTo(count() - 1, -1); break;
      case kKeyUp: MoveTo(selected_ - 1, -1); break;
      case kKeyDown: MoveTo(selected_ + 1, 1); break;
      case kKeyPgUp: MoveTo(selected_ - place_.rows, -1); break;
      case kKeyPgDn: MoveTo(selected_ + place_.rows, 1); break;
      default: {
        const int chosen = HotKey(key);
        if (chosen >= 0) {
          Draw(true);
          return chosen;
        }
      }
    }
  }
}

}  // namespace ktb
