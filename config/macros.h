// MACRO.KTB: the sysop's macros, DOS command strings run by name from netmail.
//
// MacroRecord, 174 bytes: name (20, upper-case) at 0; DOS command (100) at 20;
// description (50) at 120; redirect letter Y/N at 170; Clvl (u8) at 171; flag N S R A,
// D deleted, at 172; 1 reserved byte at 173.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/record_fields.h"
#include "config/record_list_of.h"

namespace ktb {

constexpr size_t kMacroRecordSize = 174;

namespace macro_layout {
constexpr TextField kName{0, 20};
constexpr TextField kCommand{20, 100};
constexpr TextField kDescription{120, 50};
constexpr size_t kRedirect = 170;
constexpr size_t kClvl = 171;
constexpr size_t kFlag = 172;
}  // namespace macro_layout

struct MacroRecord {
  std::string name;
  std::string command;
  std::string description;
  char redirect = 'Y';  // the command's output goes into the report
  uint8_t clvl = 0;
  char flag = 'D';      // A acts as N

  void Encode(uint8_t* bytes) const;
  void Decode(const uint8_t* bytes);
};

class MacroList : public RecordListOf<MacroRecord> {
 public:
  // The file in the directory (the current directory when empty).
  explicit MacroList(std::string_view dir = {});
  ~MacroList() override;

  bool IsDeleted() const override { return rec_.flag == 'D'; }
  void MarkDeleted() override { rec_.flag = 'D'; }
  // Name and DOS command.
  void MakeLookups(std::string& lookup1, std::string& lookup2) const override;

  // "#name,command,description,redirect,Clvl,flag" (first character skipped).
  // 0; 1..6 the invalid field; -1 / -2 too few / many fields.
  int ParseMacroLine(std::string_view line);
  std::string FormatMacroLine() const;
};

}  // namespace ktb
