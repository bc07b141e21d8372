// The built-in command table of the netmail robot and CMDS.KTB, where the sysop keeps
// each command's level and flag.
//
// CommandRecord, 34 bytes: name (20) at 0; Clvl (u8) at 20; flag at 21 (N normal,
// R reserved: refused to KINDLY users, S sysop only; X ends the built-in table);
// argument count (u8) at 22; argument type letters (11) at 23.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/record_fields.h"
#include "config/record_list_of.h"

namespace ktb {

constexpr size_t kCommandRecordSize = 34;
constexpr int kBuiltinCommandCount = 54;

namespace command_layout {
constexpr TextField kName{0, 20};
constexpr size_t kClvl = 20;
constexpr size_t kFlag = 21;
constexpr size_t kArgCount = 22;
constexpr TextField kArgTypes{23, 11};
}  // namespace command_layout

struct CommandRecord {
  std::string name;
  uint8_t clvl = 0;
  char flag = 'N';
  uint8_t argCount = 0;
  std::string argTypes;  // one type letter per argument

  void Encode(uint8_t* bytes) const;
  void Decode(const uint8_t* bytes);
};

// The 54 built-in commands in table order; the position selects the command's body.
std::span<const CommandRecord> BuiltinCommands();
// Position of the built-in command of that name (ASCII case ignored; the last equal one
// wins), -1 when none. Names never change, so this also answers for CMDS.KTB.
int FindBuiltinCommand(std::string_view name);

// CMDS.KTB. At construction the file's record i gives the Clvl and flag of built-in
// entry i when its name is that entry's name and its flag is N, R or S; the name,
// argument count and argument letters always stay the built-in ones. A file shorter than
// the table (an empty one too) is completed with the built-in entries it lacks. The list
// always covers exactly the 54 built-in commands.
class CommandList : public RecordListOf<CommandRecord> {
 public:
  // The file in the directory (the current directory when empty).
  explicit CommandList(std::string_view dir = {});
  ~CommandList() override;

  // Name and argument letters.
  void MakeLookups(std::string& lookup1, std::string& lookup2) const override;
  int RecordCount() const override { return kBuiltinCommandCount; }
  // Reads the record as the base does, then puts the table entry in force at that
  // position (0..53) into the buffer.
  int ReadRecord(int position) override;
  // Takes only Clvl and flag (N, R or S) from the buffer into the table entry and writes
  // that entry. 0, or -1 (also for a position outside the table).
  int WriteRecord(int position) override;

  // The entry in force at a position (0..53).
  const CommandRecord& entry(int position) const { return table_[position]; }
  // Sets a command's Clvl and flag (flag N, R or S) and writes it. 0, or -1.
  int SetCommandLevel(int position, uint8_t clvl, char flag);

  // Position of the command of that name (ASCII case ignored, the last equal one wins),
  // now current with its entry in the buffer; -1 when none.
  int FindCommand(std::string_view name);
  // "%-25s %3d  %c" (name, Clvl, flag); "" for a position outside the table.
  std::string FormatCommand(int position) const;
  // The utility listing line "%3d - %-20s %c %3d %s" (position, name, flag, Clvl,
  // argument letters), without a line end; "" outside the table.
  std::string FormatCommandListing(int position) const;

 protected:
  void AfterOpen() override;

 private:
  std::vector<CommandRecord> table_;
};

}  // namespace ktb
