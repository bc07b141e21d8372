/*
 * Holds the 54 built-in commands and lets CMDS.KTB change only each command's level and flag. A
 * constant table is turned once into CommandRecords; each CommandList copies them into table_, and
 * AfterOpen merges the file into that copy and appends whatever entries the file lacks. From then
 * on table_ is what is in force: ReadRecord puts the table entry into the buffer, WriteRecord
 * takes the level and flag from the buffer into the table and the file, and lookups and listings
 * read table_ alone.
 */
#include "config/commands.h"

#include <algorithm>
#include <array>

#include "platform/ascii.h"
#include "platform/bytes.h"

namespace ktb {
namespace {

using namespace command_layout;

// The flags a CMDS.KTB record or a level change may give a command.
constexpr std::string_view kCommandFlagLetters = "NRS";

// A constant form of a CommandRecord: plain const char pointers let the table be a constexpr
// array.
struct BuiltinEntry {
  const char* name;
  uint8_t clvl;
  char flag;
  uint8_t argCount;
  const char* argTypes;
};

// The position of an entry selects the command's body: never reorder.
constexpr std::array<BuiltinEntry, kBuiltinCommandCount> kBuiltinTable = {{
    {"Config", 255, 'S', 1, "D"},     {"ConfigDel", 255, 'S', 1, "D"},
    {"Status", 0, 'N', 0, ""},        {"KTB", 0, 'N', 0, ""},
    {"Areas", 10, 'N', 0, ""},        {"Dir", 150, 'N', 1, "W"},
    {"Type", 150, 'N', 1, "F"},       {"BType", 150, 'N', 2, "FV"},
    {"Texts", 10, 'N', 0, ""},        {"Macros", 10, 'N', 0, ""},
    {"Cmds", 10, 'N', 0, ""},         {"Copy", 250, 'R', 2, "WF"},
    {"FCopy", 250, 'R', 2, "WF"},     {"Move", 250, 'R', 2, "WF"},
    {"FMove", 250, 'R', 2, "WF"},     {"Del", 250, 'R', 1, "W"},
    {"FDel", 250, 'R', 1, "W"},       {"DCopy", 250, 'R', 2, "FF"},
    {"DMove", 250, 'R', 2, "FF"},     {"DDel", 250, 'R', 1, "F"},
    {"Ren", 250, 'R', 2, "FN"},       {"FRen", 250, 'R', 2, "FN"},
    {"DRen", 250, 'R', 2, "FN"},      {"Describe", 250, 'R', 2, "FD"},
    {"Files", 10, 'N', 1, "W"},       {"Search", 50, 'N', 1, "S"},
    {"Edit", 200, 'R', 1, "F"},       {"Append", 200, 'R', 1, "F"},
    {"Dos", 255, 'S', 1, "D"},        {"MDos", 255, 'S', 1, "D"},
    {"Batch", 255, 'S', 0, ""},       {"MBatch", 255, 'S', 0, ""},
    {"DLoad", 100, 'N', 1, "W"},      {"Attach", 255, 'R', 3, "TIW"},
    {"Request", 255, 'R', 5, "TINAD"}, {"FReq", 255, 'R', 3, "TIS"},
    {"New", 50, 'N', 2, "WG"},        {"GNew", 50, 'N', 1, "G"},
    {"SSearch", 50, 'N', 1, "D"},     {"FRoute", 255, 'S', 1, "F"},
    {"ReqPack", 150, 'N', 1, "A"},    {"AllPack", 150, 'N', 0, ""},
    {"Receive", 250, 'N', 2, "AN"},   {"DelKTS", 150, 'N', 0, ""},
    {"Track", 255, 'S', 0, ""},       {"Crc", 150, 'N', 1, "W"},
    {"Export", 255, 'S', 1, "F"},     {"Compress", 255, 'S', 0, ""},
    {"Link", 160, 'R', 1, "A"},       {"UnLink", 160, 'R', 1, "A"},
    {"SendMsg", 255, 'S', 1, "D"},    {"Touch", 250, 'R', 1, "W"},
    {"LinkList", 160, 'R', 0, ""},    {"UpLoad", 250, 'N', 2, "AN"},
}};

const std::vector<CommandRecord>& BuiltinRecords() {
  // Built on the first call and kept for the rest of the process, so every CommandList starts from
  // the same entries and the span from BuiltinCommands stays valid.
  static const std::vector<CommandRecord> records = [] {
    std::vector<CommandRecord> out;
    for (const BuiltinEntry& e : kBuiltinTable) {
      out.push_back(CommandRecord{e.name, e.clvl, e.flag, e.argCount, e.argTypes});
    }
    return out;
  }();
  return records;
}

// Searching from the end makes the last entry with an equal name win.
int FindLastByName(const std::vector<CommandRecord>& table, std::string_view name) {
  for (int i = static_cast<int>(table.size()) - 1; i >= 0; --i) {
    if (EqualsNoCase(table[i].name, name)) return i;
  }
  return -1;
}

bool IsCommandFlag(char flag) {
  // Accepts exactly N, R or S; lower-case letters and the zero byte of a blank record are refused.
  return flag != '\0' && kCommandFlagLetters.find(flag) != std::string_view::npos;
}

}  // namespace

void CommandRecord::Encode(uint8_t* bytes) const {
  PutTextField(bytes, kName, name);
  PutU8(bytes + kClvl, clvl);
  PutU8(bytes + kFlag, static_cast<uint8_t>(flag));
  PutU8(bytes + kArgCount, argCount);
  PutTextField(bytes, kArgTypes, argTypes);
}

void CommandRecord::Decode(const uint8_t* bytes) {
  name = GetTextField(bytes, kName);
  clvl = GetU8(bytes + kClvl);
  flag = static_cast<char>(GetU8(bytes + kFlag));
  argCount = GetU8(bytes + kArgCount);
  argTypes = GetTextField(bytes, kArgTypes);
}

std::span<const CommandRecord> BuiltinCommands() { return BuiltinRecords(); }

int FindBuiltinCommand(std::string_view name) { return FindLastByName(BuiltinRecords(), name); }

CommandList::CommandList(std::string_view dir)
    : RecordListOf(ListFilePath(dir, "CMDS.KTB"), kCommandRecordSize), table_(BuiltinRecords()) {
  Open();
}

CommandList::~CommandList() = default;

void CommandList::MakeLookups(std::string& lookup1, std::string& lookup2) const {
  lookup1 = rec_.name;
  lookup2 = rec_.argTypes;
}

// Only a command's level and flag come from the file: its name, argument count and
// argument letters drive the access checks and must not be changed by a damaged or
// foreign file. A record that does not name the command at its position is ignored.
void CommandList::AfterOpen() {
  if (!usable()) return;
  // File records past position 53 are never read.
  const int inFile = std::min(count(), kBuiltinCommandCount);
  for (int i = 0; i < inFile; ++i) {
    // The base ReadRecord is called on purpose: the override would replace the buffer with the
    // table entry and lose the file's values.
    if (RecordList::ReadRecord(i) != 0) continue;
    // For example, a record at position 5 that names Type instead of Dir is skipped, and entry 5
    // keeps the built-in level 150 and flag N.
    if (!EqualsNoCase(rec_.name, table_[i].name) || !IsCommandFlag(rec_.flag)) continue;
    table_[i].clvl = rec_.clvl;
    table_[i].flag = rec_.flag;
  }
  // Completing a short file keeps every command's entry where later changes can go.
  for (int i = count(); i < kBuiltinCommandCount; ++i) {
    // A file of 40 records gains entries 40..53 with their built-in values; the first failed write
    // ends the completion.
    rec_ = table_[i];
    if (RecordList::WriteRecord(i) != 0) break;
  }
  SetDefaults();
}

int CommandList::ReadRecord(int position) {
  const int result = RecordList::ReadRecord(position);
  // Whatever the file holds, the buffer ends up with the entry in force, so a record rejected by
  // AfterOpen never shows through.
  if (result == 0 && current() >= 0 && current() < kBuiltinCommandCount) {
    rec_ = table_[current()];
  }
  return result;
}

int CommandList::WriteRecord(int position) {
  // A negative position means the current record.
  if (position < 0) position = current();
  // An invalid flag or position is refused before the table is touched.
  if (position < 0 || position >= kBuiltinCommandCount || !IsCommandFlag(rec_.flag)) return -1;
  CommandRecord& entry = table_[position];
  const CommandRecord before = entry;
  entry.clvl = rec_.clvl;
  entry.flag = rec_.flag;
  // The buffer is rebuilt from the entry, so the name, argument count and argument letters written
  // are always the built-in ones, whatever the buffer held.
  rec_ = entry;
  const int result = RecordList::WriteRecord(position);
  // The level in force is the one stored: a change that could not be written is not made.
  if (result != 0) entry = before;
  return result;
}

int CommandList::SetCommandLevel(int position, uint8_t clvl, char flag) {
  if (position < 0 || position >= kBuiltinCommandCount) return -1;
  // The buffer starts from the table entry so the write carries the built-in name; WriteRecord
  // checks the flag and returns -1, table unchanged, for any letter but N, R or S.
  rec_ = table_[position];
  rec_.clvl = clvl;
  rec_.flag = flag;
  return WriteRecord(position);
}

int CommandList::FindCommand(std::string_view name) {
  const int position = FindLastByName(table_, name);
  if (position < 0) return -1;
  // Even when the read fails the buffer gets the entry in force, and the position is still
  // returned.
  if (ReadRecord(position) != 0) rec_ = table_[position];
  return position;
}

std::string CommandList::FormatCommand(int position) const {
  if (position < 0 || position >= kBuiltinCommandCount) return {};
  const CommandRecord& e = table_[position];
  // For position 5: Dir padded to 25 columns, then 150 and N.
  return FormatText("%-25s %3d  %c", e.name.c_str(), e.clvl, e.flag);
}

std::string CommandList::FormatCommandListing(int position) const {
  if (position < 0 || position >= kBuiltinCommandCount) return {};
  const CommandRecord& e = table_[position];
  // For position 5: "  5 - " then Dir padded to 20 columns, then N, 150 and W.
  return FormatText("%3d - %-20s %c %3d %s", position, e.name.c_str(), e.flag, e.clvl,
                    e.argTypes.c_str());
}

}  // namespace ktb
