// TEXTS.KTB: named text files that users may ask for by netmail.
//
// TextRecord, 172 bytes: name (20, upper-case) at 0; file path (100) at 20; description
// (50) at 120; level (u8, compared with the user's Alvl) at 170; flag N S R, D deleted,
// at 171.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/record_fields.h"
#include "config/record_list_of.h"

namespace ktb {

constexpr size_t kTextRecordSize = 172;

namespace text_layout {
constexpr TextField kName{0, 20};
constexpr TextField kFile{20, 100};
constexpr TextField kDescription{120, 50};
constexpr size_t kLevel = 170;
constexpr size_t kFlag = 171;
}  // namespace text_layout

struct TextRecord {
  std::string name;
  std::string file;
  std::string description;
  uint8_t level = 0;
  char flag = 'D';

  void Encode(uint8_t* bytes) const;
  void Decode(const uint8_t* bytes);
};

class TextList : public RecordListOf<TextRecord> {
 public:
  // The file in the directory (the current directory when empty).
  explicit TextList(std::string_view dir = {});
  ~TextList() override;

  bool IsDeleted() const override { return rec_.flag == 'D'; }
  void MarkDeleted() override { rec_.flag = 'D'; }
  // Name and file path.
  void MakeLookups(std::string& lookup1, std::string& lookup2) const override;

  // "!name,file,description,level,flag" (first character skipped). 0; 101 stored
  // although the file does not exist; 1..5 the invalid field; -1 / -2 field count.
  int ParseTextLine(std::string_view line);
  std::string FormatTextLine() const;
};

}  // namespace ktb
