/*
 * Implements the helpers that the record editors share. LoadForEdit fills the list's buffer from a
 * record, or from the defaults, and reports which one it used. StoreEdited takes that flag and
 * either writes the buffer back in place or appends it, so the two are called as a pair around an
 * edit. PromptField and PromptDirectory wrap the generic prompts with the field's capacity and the
 * comma refusal, then tidy the blanks. LetterLine and TextLine build field-menu lines whose
 * lambdas hold references to the edited value, so that value must outlive the line.
 */
#include "setup/editor_frame.h"

#include "config/text.h"
#include "platform/ascii.h"
#include "platform/dir.h"
#include "platform/path.h"

namespace ktb {

bool LoadForEdit(RecordList& list, int position) {
  // The read counts only for a position inside the list. A failed read falls through to the
  // defaults and returns false, so that record is later appended rather than overwritten.
  if (position >= 0 && position < list.RecordCount() && list.ReadRecord(position) == 0) return true;
  list.SetDefaults();
  return false;
}

void StoreEdited(Ui& ui, RecordList& list, int position, bool existed) {
  const int result = existed ? list.WriteRecord(position) : list.AddRecord();
  // Only a negative result is treated as a failure.
  if (result < 0) ShowAlert(ui, "Can't write " + list.dataPath() + " !");
}

std::string EditorTitle(std::string_view format, int position, int count) {
  return FormatText(std::string(format).c_str(), position + 1, count);
}

std::string PromptField(Ui& ui, std::string_view value, int width, TextField field, bool upper) {
  // White space as the text forms read it: no blanks at the ends, single blanks inside.
  std::string text =
      PromptText(ui, "", value, width, static_cast<int>(field.capacity()), kRecordTextRefused);
  // The blanks are tidied after the prompt, so the stored text can be shorter than what was typed.
  // Upper-casing comes last.
  NormalizeSpaces(text);
  if (upper) UpperInPlace(text);
  return text;
}

void OfferToCreate(Ui& ui, const std::string& directory) {
  if (AskYesNo(ui, "Not-existent dir !  Create ?") == 'Y' &&
      !MakeDirectories(ToSlashes(directory))) {
    ShowAlert(ui, "Can't create " + directory + " !");
  }
}

std::string PromptDirectory(Ui& ui, std::string_view value, TextField field) {
  PathAnswer answer = PromptPath(ui, "", value, PathWanted::kDirectory,
                                 static_cast<int>(field.capacity()), kRecordTextRefused);
  NormalizeSpaces(answer.path);
  // An empty answer means no directory and is not offered for creation.
  if (!answer.exists && !answer.path.empty()) OfferToCreate(ui, answer.path);
  // Trailing separators are stripped even when creation was declined or failed.
  return StripTrailingSeparators(answer.path);
}

FieldLine LetterLine(Ui& ui, const char* format, std::string help, char& letter,
                     std::string_view letters) {
  // Both lambdas capture `letter` by reference, so the line's text shows the new letter the next
  // time the menu rebuilds its items. Returning true keeps the field menu running.
  return {[format, &letter] { return FormatText(format, letter); }, std::move(help),
          [&ui, &letter, letters] {
            letter = PromptLetter(ui, "", letter, letters);
            return true;
          }};
}

FieldLine TextLine(Ui& ui, std::string label, std::string help, std::string& text, int width,
                   TextField field, bool upper) {
  // The label is copied into the lambda, while the text is captured by reference. Returning true
  // keeps the field menu running after the prompt.
  return {[label, &text] { return label + text; }, std::move(help),
          [&ui, &text, width, field, upper] {
            text = PromptField(ui, text, width, field, upper);
            return true;
          }};
}

}  // namespace ktb
