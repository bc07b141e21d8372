/*
 * Reads TIC text into a TicFile and writes one back. Each line is cleaned of control characters,
 * split into a keyword and a value at the first blank or colon, and the keyword is matched
 * case-insensitively in a table. A Reading object carries the state that spans lines: Desc values
 * joined with blanks, LDesc values joined with CR and split at the end, and the previous SeenBy
 * address that relative forms build on. RenderTic emits the fields in a fixed order with CRLF
 * endings and can pack seen-bys into relative lines. AddPath stamps a Path line with the current
 * clock time, and PathContains looks up the address at the start of each Path line.
 */
#include "fileecho/tic_file.h"

#include <array>
#include <ctime>

#include "config/record_fields.h"
#include "config/text.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/dostime.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/textfile.h"

namespace ktb {
namespace {

// kOther stands for every keyword the table lacks; such lines are kept whole in tic.others.
enum class Keyword {
  kArea, kRelease, kReplaces, kFile, kDesc, kSize, kDate, kCrc, kOrigin, kFrom, kCreated,
  kSeenBy, kApp, kPath, kPw, kAuthor, kLog, kTo, kLDesc, kOther,
};

struct KeywordName {
  std::string_view name;
  Keyword keyword;
};

// kOther has no entry, so LookUp reaches it only by falling through.
constexpr std::array<KeywordName, 19> kKeywords = {{
    {"Area", Keyword::kArea},       {"Release", Keyword::kRelease}, {"Replaces", Keyword::kReplaces},
    {"File", Keyword::kFile},       {"Desc", Keyword::kDesc},       {"Size", Keyword::kSize},
    {"Date", Keyword::kDate},       {"Crc", Keyword::kCrc},         {"Origin", Keyword::kOrigin},
    {"From", Keyword::kFrom},       {"Created", Keyword::kCreated}, {"SeenBy", Keyword::kSeenBy},
    {"App", Keyword::kApp},         {"Path", Keyword::kPath},       {"Pw", Keyword::kPw},
    {"Author", Keyword::kAuthor},   {"Log", Keyword::kLog},         {"To", Keyword::kTo},
    {"LDesc", Keyword::kLDesc},
}};

// Keywords are read up to this length; a longer one is no keyword of the table.
constexpr size_t kKeywordMax = 32;

// Linear search with a case-insensitive compare, so "SEENBY" and "Seenby" both give kSeenBy; a
// word longer than kKeywordMax skips the search.
Keyword LookUp(std::string_view word) {
  if (word.size() > kKeywordMax) return Keyword::kOther;
  for (const KeywordName& k : kKeywords)
    if (EqualsNoCase(k.name, word)) return k.keyword;
  return Keyword::kOther;
}

// Control characters (and DEL) become blanks: nothing inside a line may end it or start
// another one in a file this text is copied to.
std::string CleanLine(std::string_view raw) {
  std::string line(raw);
  for (char& c : line) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) c = ' ';
  }
  return line;
}

// Keeps at most max characters; a shorter text is kept whole.
std::string Cut(std::string_view text, size_t max) { return std::string(text.substr(0, max)); }

// The words of a SeenBy value, each relative to the address before it (also across
// lines: "2:332/100 200 .1" adds 2:332/100, 2:332/200 and 2:332/200.1).
void AddSeenByWords(TicFile& tic, std::string_view value, address& previous) {
  // Words are split on IsSpace; the inner break ends the loop when only blanks remain.
  size_t pos = 0;
  while (pos < value.size()) {
    while (pos < value.size() && IsSpace(value[pos])) ++pos;
    const size_t start = pos;
    while (pos < value.size() && !IsSpace(value[pos])) ++pos;
    if (pos == start) break;
    // The parse starts from the previous address, so "200" keeps its zone and net and ".1" keeps
    // its zone, net and node.
    address parsed = previous;
    // A word that is no address is passed over and leaves the previous address as it was.
    if (!ParseRelativeAddress(parsed, value.substr(start, std::min(pos - start, kTicSeenByWordMax))))
      continue;
    // Nor does a node number before the first address with a net: it is relative to nothing.
    if (parsed.net == 0) continue;
    // previous moves on only when AddressListAdd returns nonzero.
    if (AddressListAdd(tic.seenBy, parsed) != 0) previous = parsed;
  }
}

// The state of one reading: texts that are joined across lines.
struct Reading {
  // ParseTicLines sets its zone to the default zone, so a first "332/100" gets that zone.
  address previousSeenBy;
  std::string longDescription;  // LDesc lines separated by CR
};

// CleanLine has already turned tabs into blanks, so a tab separates a keyword like a blank does.
// Example: "AREA:Nodelist" gives word "AREA", at = 5, value "Nodelist".
void ApplyLine(TicFile& tic, const std::string& line, Reading& r) {
  size_t end = 0;
  while (end < line.size() && line[end] != ' ' && line[end] != ':') ++end;
  const std::string_view word(line.data(), end);
  if (word.empty()) return;  // a blank line says nothing
  // Exactly one blank or colon is consumed, then any further blanks. Trailing blanks are kept, so
  // "Pw  secret " gives "secret ".
  size_t at = end < line.size() ? end + 1 : end;  // one separating character
  while (at < line.size() && line[at] == ' ') ++at;
  const std::string_view value(line.data() + at, line.size() - at);

  switch (LookUp(word)) {
    // Area is cut to kTicAreaMax characters before upper-casing, so 40 x's become 31 X's when
    // kTicAreaMax is 31.
    case Keyword::kArea: tic.area = ToUpperAscii(Cut(value, kTicAreaMax)); break;
    case Keyword::kFile: tic.file = ToUpperAscii(Cut(value, kTicTextMax)); break;
    case Keyword::kReplaces: tic.replaces = ToUpperAscii(Cut(value, kTicTextMax)); break;
    case Keyword::kDesc:
      // Desc values are joined with a single blank; NormalizeSpaces tidies the result once all
      // lines are read.
      if (!tic.description.empty()) tic.description += ' ';
      tic.description += value;
      break;
    case Keyword::kLDesc:
      // CR is a safe separator because CleanLine has removed every CR from the values; SplitAtCr
      // undoes the joining at the end.
      if (!r.longDescription.empty()) r.longDescription += '\r';
      r.longDescription += value;
      break;
    // Read wider than 32 bits: a file of more than 2 GB keeps its true size on the way on.
    case Keyword::kRelease: tic.release = ParseLong(value); break;
    case Keyword::kSize: tic.size = ParseLong(value); break;
    case Keyword::kDate: tic.date = ParseLong(value); break;
    case Keyword::kCrc:
      // Zeroed first so the value of an earlier Crc line does not carry over.
      tic.crc = 0;
      ParseHex32(value, tic.crc);
      break;
    case Keyword::kOrigin:
      // An address that does not parse leaves origin cleared, never half set.
      if (!ParseAddressWithZone(tic.origin, value, tic.defaultZone)) tic.origin.Clear();
      break;
    case Keyword::kFrom:
      if (!ParseAddressWithZone(tic.from, value, tic.defaultZone)) tic.from.Clear();
      break;
    case Keyword::kCreated: tic.created = Cut(value, kTicTextMax); break;
    case Keyword::kAuthor: tic.author = Cut(value, kTicTextMax); break;
    case Keyword::kTo: tic.to = Cut(value, kTicTextMax); break;
    case Keyword::kPw: tic.password = Cut(value, kTicPasswordMax); break;
    case Keyword::kSeenBy: AddSeenByWords(tic, value, r.previousSeenBy); break;
    case Keyword::kApp: tic.apps.emplace_back(value); break;
    case Keyword::kPath: tic.paths.emplace_back(value); break;
    case Keyword::kLog: tic.logs.emplace_back(value); break;
    // The whole cleaned line is kept, keyword and separator included, and in the order read; a
    // blank line has returned earlier.
    case Keyword::kOther: tic.others.push_back(line); break;
  }
}

// Always returns at least one element: "a\rb" gives {"a", "b"}, and a trailing CR gives an empty
// last line.
std::vector<std::string> SplitAtCr(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t cr = text.find('\r', start);
    lines.emplace_back(text.substr(start, cr == std::string_view::npos ? cr : cr - start));
    if (cr == std::string_view::npos) return lines;
    start = cr + 1;
  }
}

// An empty value still gives "keyword " with its blank, which is how an empty Origin or From is
// written.
void AddLine(std::string& out, std::string_view keyword, std::string_view value) {
  out += keyword;
  out += ' ';
  out += value;
  out += "\r\n";
}

// One address of a tiny seen-by line, relative to the one before it on that line.
std::string RelativeText(const address& a, const address& previous) {
  // Example on one line: after a node of net 332 in the same zone, node 101 gives "101", a point 1
  // of that node gives ".1", another net gives "net/node", and an identical address gives an empty
  // text.
  if (a.zone != previous.zone) return FormatAddress(a, 5);
  if (a.net != previous.net) {
    std::string t = FormatText("%u/%u", static_cast<uint16_t>(a.net), static_cast<uint16_t>(a.node));
    if (a.point != 0) t += FormatText(".%u", static_cast<uint16_t>(a.point));
    return t;
  }
  if (a.node != previous.node) {
    if (a.point == 0) return FormatText("%u", static_cast<uint16_t>(a.node));
    return FormatText("%u.%u", static_cast<uint16_t>(a.node), static_cast<uint16_t>(a.point));
  }
  if (a.point != previous.point) return FormatText(".%u", static_cast<uint16_t>(a.point));
  return {};
}

void AppendTinySeenBys(std::string& out, const AddressList& seenBy) {
  constexpr std::string_view kKeyword = "Seenby";
  std::string line(kKeyword);
  // A zeroed address differs in zone from any real address, so the first address of a line is
  // written in full.
  address previous;  // 0:0/0.0 at the start of each line
  for (const address& a : seenBy.items) {
    const std::string text = RelativeText(a, previous);
    if (!text.empty()) {
      line += ' ';
      line += text;
    }
    previous = a;
    // Clearing the point makes the node, not the point, the reference for the next address:
    // "100.5" then "101".
    previous.point = 0;
    // The address that pushes the line past kTinySeenByLineMax stays on it. The next line starts
    // from a zeroed previous, so its first address is written in full again.
    if (line.size() > kTinySeenByLineMax) {
      out += line + "\r\n";
      line = kKeyword;
      previous = address{};
    }
  }
  // An empty list, or a line that already ended at a break, writes nothing.
  if (line.size() > kKeyword.size()) out += line + "\r\n";
}

// The C library's 24-character time text ("Mon Dec 12 02:30:00 1994") in the C locale,
// whatever the process's locale.
std::string CTimeText(std::time_t t) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // The text is built from LocalTime fields rather than the C library's formatter, so it does not
  // depend on the process locale. The "% 7" and "% 12" keep each index inside its table, and "%3d"
  // pads the day to "Jan  1".
  const std::tm tm = LocalTime(t);
  return FormatText("%.3s %.3s%3d %.2d:%.2d:%.2d %d", kDays[tm.tm_wday % 7], kMonths[tm.tm_mon % 12],
                    tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 1900 + tm.tm_year);
}

}  // namespace

// Keeps defaultZone and timeZone: timeZone is moved into the new object before the assignment
// replaces everything else.
void TicFile::Clear() { *this = TicFile(defaultZone, std::move(timeZone)); }

void ParseTicLines(TicFile& tic, const std::vector<std::string>& lines) {
  // Clearing first means nothing from an earlier read survives into this one.
  tic.Clear();
  Reading r;
  r.previousSeenBy.zone = static_cast<int16_t>(tic.defaultZone);
  for (const std::string& raw : lines) ApplyLine(tic, CleanLine(raw), r);
  NormalizeSpaces(tic.description);
  // longDescription is replaced only when some LDesc line appeared.
  if (!r.longDescription.empty()) tic.longDescription = SplitAtCr(r.longDescription);
}

bool ReadTic(TicFile& tic, std::string_view path) {
  std::optional<std::vector<std::string>> lines = ReadTextLines(path);
  // On a failed read the TicFile is still cleared, so a caller never sees fields from an earlier
  // TIC.
  if (!lines) {
    tic.Clear();
    return false;
  }
  ParseTicLines(tic, *lines);
  return true;
}

// Area, File, Origin and From are always written. Numbers appear only when greater than zero, so
// Release -1 is left out, and To is never written. Lines in others follow last, as read.
std::string RenderTic(const TicFile& tic, bool tinySeenBy) {
  std::string out;
  AddLine(out, "Area", tic.area);
  AddLine(out, "File", tic.file);
  if (!tic.replaces.empty()) AddLine(out, "Replaces", tic.replaces);
  if (tic.release > 0) AddLine(out, "Release", std::to_string(tic.release));
  if (tic.size > 0) AddLine(out, "Size", std::to_string(tic.size));
  if (tic.date > 0) AddLine(out, "Date", std::to_string(tic.date));
  // Upper-case hex without leading zeros: 0x0000ABCD gives "ABCD".
  if (tic.crc != 0) AddLine(out, "Crc", FormatText("%X", tic.crc));
  if (!tic.author.empty()) AddLine(out, "Author", tic.author);
  if (!tic.password.empty()) AddLine(out, "Pw", tic.password);
  if (!tic.created.empty()) AddLine(out, "Created", tic.created);
  AddLine(out, "Origin", FormatAddress(tic.origin, 5));
  AddLine(out, "From", FormatAddress(tic.from, 5));
  if (!tic.description.empty()) AddLine(out, "Desc", tic.description);
  for (const std::string& l : tic.longDescription) AddLine(out, "LDesc", l);
  for (const std::string& l : tic.logs) AddLine(out, "Log", l);
  for (const std::string& l : tic.apps) AddLine(out, "App", l);
  for (const std::string& l : tic.paths) AddLine(out, "Path", l);
  if (tinySeenBy) {
    AppendTinySeenBys(out, tic.seenBy);
  } else {
    for (const address& a : tic.seenBy.items) AddLine(out, "Seenby", FormatAddress(a, 5));
  }
  for (const std::string& l : tic.others) out += l + "\r\n";
  return out;
}

// Returns 0 on success and -1 if the file cannot be opened or the write fails; an existing file is
// truncated.
int WriteTic(const TicFile& tic, std::string_view path, bool tinySeenBy) {
  File f = File::Open(path, OpenMode::kCreateTruncate);
  return f && f.Write(RenderTic(tic, tinySeenBy)) ? 0 : -1;
}

void AddPath(TicFile& tic, const address& a) {
  // One Now() reading feeds both the seconds and the time text, so the two always agree.
  const std::time_t now = Now();
  std::string line = FormatAddress(a, 5) + " " + std::to_string(static_cast<long long>(now)) + " " +
                     CTimeText(now);
  if (!tic.timeZone.empty()) line += " " + tic.timeZone;
  tic.paths.push_back(std::move(line));
}

bool PathContains(const TicFile& tic, const address& a) {
  for (const std::string& line : tic.paths) {
    // Only the first word counts; min turns a missing blank (npos) into the whole line.
    const std::string_view first(line.data(), std::min(line.find(' '), line.size()));
    address p;
    // Each path word is parsed with the default zone, so "332/300" counts as being in that zone.
    if (ParseAddressWithZone(p, first, tic.defaultZone) && AddressEqual(p, a)) return true;
  }
  return false;
}

void SeenByAdd(TicFile& tic, const address& a) { AddressListAdd(tic.seenBy, a); }

bool SeenByContains(const TicFile& tic, const address& a) {
  return AddressListContains(tic.seenBy, a);
}

// A plain name is a safe single component without wildcards; a pattern may contain them.
bool IsPlainFileName(std::string_view name) { return IsSafeComponent(name) && !HasWildcard(name); }

// Wildcards are allowed here, but "..\*.*" still fails IsSafeComponent.
bool IsPlainFilePattern(std::string_view pattern) { return IsSafeComponent(pattern); }

}  // namespace ktb
