// The scrolling menu (list picker): a column of item texts in a window, one highlighted,
// moved with Home, End, Up, Down, PgUp and PgDn; the view scrolls to keep the highlight
// in sight. Run returns the chosen index on Enter, or a negative code:
//
//   kMenuIdle  (-1)  polling menus only: no key is waiting. The caller updates what
//                    depends on the highlight (the help line) and calls Run again; the
//                    selection stays. A polling menu reports this once after each burst
//                    of keys and then waits for the next key, so nothing spins.
//   kMenuEsc   (-2)  Esc, when enabled (drawn again without the highlight)
//   kMenuTab   (-3)  Tab, when enabled (likewise)
//   kMenuIns   (-4)  Ins, when enabled (likewise)
//   kMenuDel   (-5)  Del, when enabled (the highlight stays)
//   kMenuLeft  (-6)  Left, when enabled (a menu bar's pull-down: the one to the left)
//   kMenuRight (-7)  Right, when enabled
//
// Items may be disabled (shown in a dim colour, skipped by the movement keys, never
// chosen), and a menu may take hot keys: a letter or digit moves the highlight to the
// next enabled item that starts with it, and chooses it at once when no other enabled
// item does. Other keys are ignored.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "setup/colors.h"
#include "setup/ui.h"
#include "setup/window.h"

namespace ktb {

constexpr int kMenuIdle = -1;
constexpr int kMenuEsc = -2;
constexpr int kMenuTab = -3;
constexpr int kMenuIns = -4;
constexpr int kMenuDel = -5;
constexpr int kMenuLeft = -6;
constexpr int kMenuRight = -7;
// A menu shows at most this many items; more are cut.
constexpr size_t kMenuMaxItems = 3000;

struct MenuColors {
  uint8_t normal = MakeAttr(kYellow, kMagenta);
  uint8_t highlight = MakeAttr(kYellow, kBlue);
  uint8_t disabled = MakeAttr(kDarkGray, kMagenta);

  // Fore[fore] on Back[back], the highlight on Bar[bar], disabled items in dark grey.
  static MenuColors Of(const ColorScheme& scheme, Color fore, Color back, Color bar);
};

struct MenuPlace {
  int x = 1;  // contents position of the first row in the window
  int y = 1;
  int width = 1;
  int rows = 1;  // visible rows
};

class Menu {
 public:
  Menu(Ui& ui, Window& window, const MenuPlace& place, std::vector<std::string> items,
       const EnabledKeys& keys, const MenuColors& colors, bool polling);

  int Run();

  // -1 for an empty menu.
  int selected() const { return selected_; }
  void Select(int index) { selected_ = index; }
  int firstVisible() const { return first_; }
  int count() const { return static_cast<int>(items_.size()); }
  const std::string& item(int index) const { return items_[static_cast<size_t>(index)]; }

  void SetItems(std::vector<std::string> items);
  void SetItem(int index, std::string text);
  void SetEnabled(int index, bool enabled);
  bool enabled(int index) const;
  void SetHotKeys(bool on) { hotKeys_ = on; }
  // Called whenever the menu finds no key waiting, before it waits or returns kMenuIdle.
  void SetIdle(std::function<void()> idle) { idle_ = std::move(idle); }

  // The visible rows, with or without the highlight; repaints the window.
  void Draw(bool highlight);

 private:
  void Settle();
  void Follow();
  // The nearest enabled item from index in direction step (+1 or -1), then the other way.
  int NearestEnabled(int index, int step) const;
  void MoveTo(int index, int step);
  // The chosen index, kMenuIdle when the key only moved the highlight or did nothing.
  int HotKey(int key);

  Ui& ui_;
  Window& window_;
  MenuPlace place_;
  std::vector<std::string> items_;
  std::vector<bool> enabled_;
  EnabledKeys keys_;
  MenuColors colors_;
  bool polling_;
  bool hotKeys_ = false;
  bool idleReported_ = false;
  std::function<void()> idle_;
  int selected_ = 0;
  int first_ = 0;
};

}  // namespace ktb
