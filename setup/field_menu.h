// The two shapes every record editor is made of.
//
// A field menu: one line per field of a record ("Name: %s"), each with a help text and an
// action. The menu polls, so the help line follows the highlight (it is rewritten only
// when the highlight moves); Enter runs the highlighted line's action (a prompt, or a
// dialog of its own), after which every line is rebuilt from the record; Esc ends.
//
// A sub-list: the entries of a list inside a record (a user's administered areas, an
// area's links), with Enter to edit one, Ins to add one and Del to delete one (after
// "Delete this item ?"). The selection survives between passes; Esc ends.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "setup/menu.h"
#include "setup/ui.h"
#include "setup/window.h"

namespace ktb {

struct FieldLine {
  std::function<std::string()> text;  // the line as it stands now
  std::string help;
  // Runs on Enter; false ends the field menu (a small dialog that is done).
  std::function<bool()> edit;
};

// Runs until Esc, or until an action returns false.
void RunFieldMenu(Ui& ui, Window& window, const MenuPlace& place, const MenuColors& colors,
                  const std::vector<FieldLine>& lines);

// The help text of the sub-lists.
inline constexpr std::string_view kSubListHelp =
    "Use ENTER to select, INS to add, DEL to delete or ESC to  exit";
// The question before an entry is deleted.
inline constexpr std::string_view kDeleteQuestion = "   Delete this item ?   ";

struct SubList {
  // The entries' lines, read again before each pass.
  std::function<std::vector<std::string>()> lines;
  std::function<void(int index)> edit;  // Enter on an entry
  std::function<void()> insert;         // Ins
  std::function<void(int index)> remove;  // Del, answered Y
};

// Runs until Esc.
void RunSubList(Ui& ui, Window& window, const MenuPlace& place, const MenuColors& colors,
                const SubList& list);

}  // namespace ktb
