// A form: up to 255 fields in one window, edited one after the other with the field
// editor. Enter, Tab and Down go to the next field, Up to the previous one (never past
// the first or the last); Esc ends the form. All fields share one insert/overwrite mode;
// each keeps its own cursor position. An idle callback, when set, runs after each field
// edit (with the cursor hidden), for example to refresh a help line.
//
//   Form form(ui, window);
//   const int replace = form.AddField(FieldType::kText, 10, 11, 12, "", attr);
//   form.Run();
//   form.value(replace)
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "setup/field_editor.h"
#include "setup/ui.h"
#include "setup/window.h"

namespace ktb {

constexpr size_t kFormMaxFields = 255;

class Form {
 public:
  Form(Ui& ui, Window& window) : ui_(ui), window_(window) {}

  // The field's index, or -1 when the form is full.
  int AddField(FieldType type, int x, int y, int width, std::string value, uint8_t attr,
               int maxLength = 0);
  // Draws the fields, then edits them until Esc. Returns 1.
  int Run();

  const std::string& value(int index) const { return fields_[static_cast<size_t>(index)].value; }
  void SetValue(int index, std::string value) {
    fields_[static_cast<size_t>(index)].value = std::move(value);
  }
  int count() const { return static_cast<int>(fields_.size()); }
  int current() const { return current_; }
  void SetCurrent(int index) { current_ = index; }
  bool insertMode() const { return insert_; }
  void SetIdle(std::function<void()> idle) { idle_ = std::move(idle); }

 private:
  struct Field {
    FieldSpec spec;
    std::string value;
    int cursor = 0;
  };

  Ui& ui_;
  Window& window_;
  std::vector<Field> fields_;
  int current_ = 0;
  bool insert_ = true;
  std::function<void()> idle_;
};

}  // namespace ktb
