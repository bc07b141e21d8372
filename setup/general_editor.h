// The general settings editor: one menu line per setting of GENERAL.KTB ("%-25s %s",
// keyword and value as the settings listing writes them), group 0 first and each group
// in keyword-table order; the help line shows the highlighted setting's help text. Enter
// edits the value in a window titled with the keyword, and the keyword line is applied
// and written at once; a rejected value leaves the old one (and says so).
#pragma once

#include <string>
#include <vector>

#include "config/general_config.h"
#include "setup/ui.h"

namespace ktb {

// Keyword-table positions in the editor's order.
std::vector<int> GeneralEditorOrder();

// The value part of a listing line: after the keyword and the blanks that follow it.
std::string SettingValueOf(const std::string& line);

// Applies "keyword value" to the settings and writes GENERAL.KTB; tells the sysop when the
// value is refused, names a missing directory, or cannot be written. Returns the result
// of ApplySettingLine.
int ApplyEditedSetting(Ui& ui, GeneralList& general, int position, const std::string& value);

void EditGeneral(Ui& ui, GeneralList& general);

}  // namespace ktb
