// What the record editors share: taking the record into the list's buffer, writing it
// back when the editor is left, the window title, and the prompts that only take what a
// record's text form can carry.
#pragma once

#include <string>
#include <string_view>

#include "config/record_fields.h"
#include "config/record_list.h"
#include "setup/colors.h"
#include "setup/dialogs.h"
#include "setup/field_menu.h"
#include "setup/ui.h"
#include "setup/window.h"

namespace ktb {

// A comma would cut a record's text form (the script and the netmail Config lines) into
// one field too many, so no text of a record may hold one.
inline constexpr std::string_view kRecordTextRefused = ",";

// Reads the record at the position into the list's buffer; a position at or beyond the
// end (or one that cannot be read) gives the file's defaults. True when it existed.
bool LoadForEdit(RecordList& list, int position);

// Writes the buffer back at the position (existed) or adds it as a new record; tells the
// sysop when the file could not be written.
void StoreEdited(Ui& ui, RecordList& list, int position, bool existed);

// "User (%d/%d)" and the like with position + 1 and the record count.
std::string EditorTitle(std::string_view format, int position, int count);

// A text for a record field: at most the field's capacity, shown `width` wide, no comma;
// upper-cased when asked.
std::string PromptField(Ui& ui, std::string_view value, int width, TextField field,
                        bool upper = false);

// Asks "Not-existent dir !  Create ?" and makes the directory (with its parents) on Y.
void OfferToCreate(Ui& ui, const std::string& directory);

// A directory for a record field (at most its capacity, no comma): a missing one is
// offered for creation. Kept as typed, without trailing separators.
std::string PromptDirectory(Ui& ui, std::string_view value, TextField field);

// Field-menu lines of the common kinds: a number in a range, a letter from a set, the text
// of a record field (see PromptField).
template <typename Number>
FieldLine NumberLine(Ui& ui, const char* format, std::string help, Number& value, long min,
                     long max) {
  return {[format, &value] { return FormatText(format, static_cast<int>(value)); }, std::move(help),
          [&ui, &value, min, max] {
            value = static_cast<Number>(PromptNumber(ui, "", value, min, max));
            return true;
          }};
}
FieldLine LetterLine(Ui& ui, const char* format, std::string help, char& letter,
                     std::string_view letters);
FieldLine TextLine(Ui& ui, std::string label, std::string help, std::string& text, int width,
                   TextField field, bool upper = false);

}  // namespace ktb
