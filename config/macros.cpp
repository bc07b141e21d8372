/*
 * Converts MACRO.KTB macros between their 174-byte stored form and the
 * "#name,command,description,redirect,Clvl,flag" text line. ParseMacroLine checks each field on a
 * copy of the current record and assigns it to rec_ only after all six fields pass, so a rejected
 * line leaves the record as it was. The list opens its file in its constructor and looks macros up
 * by name and command.
 */
#include "config/macros.h"

#include "platform/ascii.h"
#include "platform/bytes.h"

namespace ktb {
namespace {

using namespace macro_layout;

constexpr std::string_view kRedirectLetters = "YN";
// 'D' is left out, so a parsed line cannot produce a deleted macro.
constexpr std::string_view kMacroFlagLetters = "NSRA";

}  // namespace

void MacroRecord::Encode(uint8_t* bytes) const {
  PutTextField(bytes, kName, name);
  PutTextField(bytes, kCommand, command);
  PutTextField(bytes, kDescription, description);
  PutU8(bytes + kRedirect, static_cast<uint8_t>(redirect));
  PutU8(bytes + kClvl, clvl);
  PutU8(bytes + kFlag, static_cast<uint8_t>(flag));
}

void MacroRecord::Decode(const uint8_t* bytes) {
  name = GetTextField(bytes, kName);
  command = GetTextField(bytes, kCommand);
  description = GetTextField(bytes, kDescription);
  redirect = static_cast<char>(GetU8(bytes + kRedirect));
  clvl = GetU8(bytes + kClvl);
  flag = static_cast<char>(GetU8(bytes + kFlag));
}

MacroList::MacroList(std::string_view dir)
    : RecordListOf(ListFilePath(dir, "MACRO.KTB"), kMacroRecordSize) { Open(); }
MacroList::~MacroList() = default;

void MacroList::MakeLookups(std::string& lookup1, std::string& lookup2) const {
  lookup1 = rec_.name;
  lookup2 = rec_.command;
}

int MacroList::ParseMacroLine(std::string_view line) {
  const std::vector<std::string> f = SplitRecordFields(SkipTypeCharacter(line));
  if (const int bad = FieldCountResult(f.size(), 6, 6)) return bad;
  MacroRecord r = rec_;
  // The name is upper-cased before the width check, so "dir" is stored as "DIR".
  if (!StoreText(r.name, ToUpperAscii(f[0]), kName)) return 1;
  if (!StoreText(r.command, f[1], kCommand)) return 2;
  if (!StoreText(r.description, f[2], kDescription)) return 3;
  if (!ParseLetterField(f[3], kRedirectLetters, r.redirect)) return 4;
  long clvl = 0;
  // The range 0..255 keeps the cast to the u8 field lossless.
  if (!ParseNumberField(f[4], 0, 255, clvl)) return 5;
  r.clvl = static_cast<uint8_t>(clvl);
  if (!ParseLetterField(f[5], kMacroFlagLetters, r.flag)) return 6;
  rec_ = std::move(r);
  return 0;
}

std::string MacroList::FormatMacroLine() const {
  // The fields are written in the order ParseMacroLine reads them, and clvl is promoted to int for
  // %d.
  return FormatText("#%s,%s,%s,%c,%d,%c", rec_.name.c_str(), rec_.command.c_str(),
                    rec_.description.c_str(), rec_.redirect, rec_.clvl, rec_.flag);
}

}  // namespace ktb
