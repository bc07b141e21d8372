/*
 * Keeps one list of enabled flags and one remembered selection for each pull-down, created from
 * the menus at construction, and shares the selected title index title_ between the bar loop and
 * the pull-down. Run reads keys on the bar until a pull-down is opened, then hands control to
 * RunPullDown. RunPullDown builds a framed Window and a Menu under the title and returns either an
 * item index or a negative navigation code. DrawBar repaints the whole row before every step, so
 * the highlight always follows title_.
 */
#include "setup/menu_bar.h"

#include <algorithm>

#include "platform/ascii.h"

namespace ktb {

MenuBar::MenuBar(Ui& ui, Window& window, int row, std::vector<PullDown> menus,
                 const MenuColors& colors)
    : ui_(ui), window_(window), row_(row), menus_(std::move(menus)), colors_(colors) {
  // One flag vector and one selection per pull-down keep enabled_, selections_ and menus_ indexed
  // alike; every item starts enabled and the selection at item 0.
  for (const PullDown& m : menus_) {
    enabled_.emplace_back(m.items.size(), true);
    selections_.push_back(0);
  }
}

void MenuBar::SetEnabled(int title, int item, bool enabled) {
  // An out-of-range title or item is ignored silently.
  if (title < 0 || title >= count()) return;
  std::vector<bool>& flags = enabled_[static_cast<size_t>(title)];
  if (item >= 0 && static_cast<size_t>(item) < flags.size()) flags[static_cast<size_t>(item)] = enabled;
}

int MenuBar::TitleColumn(int title) const {
  // Titles are laid out from column 1, each taking its text plus two padding spaces; with "File"
  // and "Edit", title 1 starts at 1 + 4 + 2 = 7.
  int column = 1;
  for (int i = 0; i < title && i < count(); ++i)
    column += static_cast<int>(menus_[static_cast<size_t>(i)].title.size()) + 2;
  return column;
}

void MenuBar::DrawBar(bool highlight) {
  // Blanking the row first clears anything left from an earlier draw.
  window_.Write(1, row_, PadTo("", window_.contentWidth()), colors_.normal);
  for (int i = 0; i < count(); ++i) {
    const uint8_t attr = highlight && i == title_ ? colors_.highlight : colors_.normal;
    // The space on either side of each title matches the two columns TitleColumn adds per title.
    window_.Write(TitleColumn(i), row_, " " + menus_[static_cast<size_t>(i)].title + " ", attr);
  }
  window_.Repaint();
}

int MenuBar::RunPullDown() {
  const PullDown& menu = menus_[static_cast<size_t>(title_)];
  // The box is at least as wide as the padded title, widened to the longest item; the frame adds
  // two columns and two rows.
  int width = static_cast<int>(menu.title.size()) + 2;
  for (const std::string& item : menu.items) width = std::max(width, static_cast<int>(item.size()));
  WindowLook look;
  look.width = width + 2;
  look.height = static_cast<int>(menu.items.size()) + 2;
  look.attr = colors_.normal;
  look.align = TitleAlign::kNone;
  Window drop(ui_.stack(), look);
  drop.Open(window_.ScreenColumn(TitleColumn(title_)), window_.ScreenRow(row_) + 1);
  EnabledKeys keys;
  // Esc, Left and Right end the item menu with a code, so Run can close the pull-down or switch to
  // a neighbour.
  keys.esc = keys.left = keys.right = true;
  Menu items(ui_, drop, MenuPlace{1, 1, width, static_cast<int>(menu.items.size())}, menu.items,
             keys, colors_, false);
  items.SetHotKeys(true);
  const std::vector<bool>& flags = enabled_[static_cast<size_t>(title_)];
  for (size_t i = 0; i < flags.size(); ++i) items.SetEnabled(static_cast<int>(i), flags[i]);
  items.Select(selections_[static_cast<size_t>(title_)]);
  const int chosen = items.Run();
  // The selection is stored even when nothing was chosen, so reopening this pull-down starts where
  // the user left it.
  selections_[static_cast<size_t>(title_)] = items.selected();
  return chosen;
}

MenuBar::Choice MenuBar::Run() {
  // With no menus the default Choice {-1, -1} is returned, the same as Esc.
  if (menus_.empty()) return {};
  bool open = false;
  for (;;) {
    DrawBar(true);
    if (open) {
      const int chosen = RunPullDown();
      if (chosen >= 0) return {title_, chosen};
      // Adding count() before the modulo keeps the index non-negative: from title 0 of 3, (0 + 3 -
      // 1) % 3 = 2. open stays true, so the next pass opens the neighbour.
      if (chosen == kMenuLeft) title_ = (title_ + count() - 1) % count();
      if (chosen == kMenuRight) title_ = (title_ + 1) % count();
      if (chosen == kMenuEsc) open = false;
      continue;
    }
    const int key = ui_.ReadKey();
    switch (key) {
      case kKeyLeft: title_ = (title_ + count() - 1) % count(); break;
      case kKeyRight: title_ = (title_ + 1) % count(); break;
      case kKeyHome: title_ = 0; break;
      case kKeyEnd: title_ = count() - 1; break;
      case kKeyEnter:
      case kKeyDown: open = true; break;
      case kKeyEsc:
        // The bar is redrawn without the highlight before returning.
        DrawBar(false);
        return {};
      default:
        // A printable key other than space opens the first title whose first letter matches it in
        // any case; a key matching no title does nothing.
        if (key > ' ' && key < 127) {
          for (int i = 0; i < count(); ++i) {
            const std::string& t = menus_[static_cast<size_t>(i)].title;
            if (!t.empty() && AsciiUpper(t[0]) == AsciiUpper(static_cast<char>(key))) {
              title_ = i;
              open = true;
              break;
            }
          }
        }
    }
  }
}

}  // namespace ktb
