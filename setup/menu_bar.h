// A menu bar: titles across one row of a window, each with a pull-down menu. Left and
// Right move along the bar; Enter, Down or a title's hot key (its first letter) opens the
// pull-down under the title, where the items are chosen as in any Menu (disabled items and
// hot keys included); Left and Right in an open pull-down go to the neighbouring one, Esc
// closes it. Run returns the chosen title and item, or title -1 for Esc on the bar. Each
// pull-down keeps its selection between runs.
//
//   MenuBar bar(ui, window, 1, {{"File", {"Open", "Exit"}}, {"Edit", {"Copy"}}}, colors);
//   const MenuBar::Choice c = bar.Run();   // {0, 1} for File > Exit
#pragma once

#include <string>
#include <vector>

#include "setup/menu.h"
#include "setup/ui.h"
#include "setup/window.h"

namespace ktb {

class MenuBar {
 public:
  struct PullDown {
    std::string title;
    std::vector<std::string> items;
  };
  struct Choice {
    int title = -1;  // -1: Esc on the bar
    int item = -1;
    bool operator==(const Choice&) const = default;
  };

  // The bar takes row `row` of the window's contents.
  MenuBar(Ui& ui, Window& window, int row, std::vector<PullDown> menus, const MenuColors& colors);

  Choice Run();

  void SetEnabled(int title, int item, bool enabled);
  int selectedTitle() const { return title_; }
  // Contents column of a title's first character on the bar.
  int TitleColumn(int title) const;

 private:
  void DrawBar(bool highlight);
  // Runs the open pull-down of the selected title: an item, or kMenuEsc/Left/Right.
  int RunPullDown();
  int count() const { return static_cast<int>(menus_.size()); }

  Ui& ui_;
  Window& window_;
  int row_;
  std::vector<PullDown> menus_;
  std::vector<std::vector<bool>> enabled_;
  std::vector<int> selections_;
  MenuColors colors_;
  int title_ = 0;
};

}  // namespace ktb
