/*
 * Converts INFONET.KTB areas between their 178-byte stored form and the
 * "?name,base,path,board,..." text line. Encode and Decode walk the same infonet_layout offsets,
 * so a field added to one must be added to the other. ParseInfoNetLine checks each field on a copy
 * of the current record and commits only at the end, so a rejected line leaves rec_ unchanged.
 * FormatInfoNetLine writes the optional fields only when the reader would need them. The list
 * opens its file in the constructor and looks areas up by name and path.
 */
#include "config/infonet_areas.h"

#include "platform/ascii.h"
#include "platform/bytes.h"

namespace ktb {
namespace {

using namespace infonet_layout;

// 'D' is not accepted here, so an imported line can never mark an area deleted.
constexpr std::string_view kBaseLetters = "OMQSJ";
constexpr long kMaxDays = 30;
constexpr long kMinHudsonBoard = 1;
constexpr long kMaxHudsonBoard = 200;

}  // namespace

void InfoNetArea::Encode(uint8_t* bytes) const {
  PutTextField(bytes, kName, name);
  PutTextField(bytes, kPath, path);
  PutI16(bytes + kBoard, board);
  PutU8(bytes + kBase, static_cast<uint8_t>(base));
  PutI16(bytes + kDays, days);
  PutTextField(bytes, kGroups, groups);
  PutU16(bytes + kLastAnnounceDay, lastAnnounceDay);
  PutTextField(bytes, kTemplate, announceTemplate);
}

void InfoNetArea::Decode(const uint8_t* bytes) {
  name = GetTextField(bytes, kName);
  path = GetTextField(bytes, kPath);
  board = GetI16(bytes + kBoard);
  base = static_cast<char>(GetU8(bytes + kBase));
  days = GetI16(bytes + kDays);
  groups = GetTextField(bytes, kGroups);
  lastAnnounceDay = GetU16(bytes + kLastAnnounceDay);
  announceTemplate = GetTextField(bytes, kTemplate);
}

InfoNetList::InfoNetList(std::string_view dir)
    : RecordListOf(ListFilePath(dir, "INFONET.KTB"), kInfoNetRecordSize) { Open(); }
InfoNetList::~InfoNetList() = default;

void InfoNetList::MakeLookups(std::string& lookup1, std::string& lookup2) const {
  lookup1 = rec_.name;
  lookup2 = rec_.path;
}

int InfoNetList::ParseInfoNetLine(std::string_view line) {
  const std::vector<std::string> f = SplitRecordFields(SkipTypeCharacter(line));
  if (const int bad = FieldCountResult(f.size(), 4, 7)) return bad;
  // The copy carries lastAnnounceDay over from the current record, since the text line has no
  // field for it.
  InfoNetArea r = rec_;
  if (!StoreText(r.name, f[0], kName)) return 1;
  if (!ParseLetterField(f[1], kBaseLetters, r.base)) return 2;
  if (!StoreText(r.path, f[2], kPath)) return 3;
  // The board matters only for a Hudson base, but it is stored in any case; it must fit
  // its 16-bit field.
  long board = 0;
  // Example: base 'Q' with board "0" fails with 4, while base 'M' with board "-5" is stored.
  const bool hudson = r.base == 'Q';
  if (!ParseNumberField(f[3], hudson ? kMinHudsonBoard : INT16_MIN,
                        hudson ? kMaxHudsonBoard : INT16_MAX, board)) {
    return 4;
  }
  r.board = static_cast<int16_t>(board);
  // These are cleared so that a shorter line does not keep the previous record's optional values.
  r.days = 0;
  r.groups.clear();
  r.announceTemplate.clear();
  if (f.size() > 4) {
    long days = 0;
    if (!ParseNumberField(f[4], 0, kMaxDays, days)) return 5;
    r.days = static_cast<int16_t>(days);
  }
  if (f.size() > 5) r.groups = NormalizeGroups(f[5]);
  // Example: "newfiles.txt" becomes "NEWFILES".
  if (f.size() > 6) r.announceTemplate = ToUpperAscii(f[6]).substr(0, kAnnounceTemplateMax);
  rec_ = std::move(r);
  return 0;
}

std::string InfoNetList::FormatInfoNetLine() const {
  std::string line = FormatText("?%s,%c,%s,%d", rec_.name.c_str(), rec_.base,
                                rec_.path.c_str(), rec_.board);
  // The template can only follow days and groups in the text form, so they are written
  // when the template is set too (otherwise an exported template would be lost).
  const bool hasTemplate = !rec_.announceTemplate.empty();
  // Example: days 0, no groups and no template give just "?AREA,M,C:\MSG,1".
  if (rec_.days != 0 || !rec_.groups.empty() || hasTemplate) {
    line += FormatText(",%d,%s", rec_.days, rec_.groups.c_str());
    if (hasTemplate) line += FormatText(",%s", rec_.announceTemplate.c_str());
  }
  return line;
}

}  // namespace ktb
