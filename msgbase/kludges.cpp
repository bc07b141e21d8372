/*
 * Reads a message text line by line into a Message and rebuilds that text for storage. AddLine
 * recognizes kludge, tear and origin lines and fills the point, INTL, PID, FLAGS, MSGID, REPLY,
 * charset and FDN fields. It then appends the line through the charset import without passing the
 * text capacity. StripControlLines drops such lines again, and ToExportForm and FromExportForm
 * convert the characters in place. WriteKludges puts the kludge block in front and the tear and
 * origin lines behind, all or nothing. ParseCharset and FormatCharset map between the charset
 * kludge and the message's charset level and index.
 */
#include "msgbase/kludges.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "config/text.h"
#include "msgbase/attributes.h"
#include "msgbase/charset.h"
#include "platform/ascii.h"

namespace ktb {
namespace {

constexpr std::string_view kTearPrefix = "--- ";
constexpr std::string_view kBareTear = "---";
constexpr std::string_view kOriginPrefix = " * Origin: ";
constexpr std::string_view kSeenByPrefix = "SEEN-BY:";
// INTL words are read up to this many characters each.
constexpr size_t kMaxIntlWord = 26;
// A charset name is read up to this many characters.
constexpr size_t kMaxCharsetName = 39;
// The origin line is kept to 79 characters: 11 for the prefix, 3 for " (" and ")".
constexpr size_t kOriginTextAndAddress = 65;

// The part before the first NUL, or the whole view when there is none.
std::string_view CutAtNul(std::string_view s) {
  const size_t nul = s.find('\0');
  return nul == std::string_view::npos ? s : s.substr(0, nul);
}

// Clamping n keeps substr from throwing when a line is shorter than its keyword, so a bare "TOPT"
// gives an empty view.
std::string_view After(std::string_view s, size_t n) { return s.substr(std::min(n, s.size())); }

bool StartsWith(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

size_t SkipBlanks(std::string_view s, size_t pos) {
  while (pos < s.size() && s[pos] == ' ') ++pos;
  return pos;
}

// Reads from pos up to the next blank or the end and leaves pos there, so a following SkipBlanks
// finds the next word.
std::string_view Word(std::string_view s, size_t& pos) {
  const size_t start = pos;
  while (pos < s.size() && s[pos] != ' ') ++pos;
  return s.substr(start, pos - start);
}

// A point number of FMPT or TOPT; values that are no 16-bit number leave the field alone.
void SetPoint(int16_t& field, std::string_view text) {
  long v = 0;
  if (!ParseLongStrict(text, v) || v < 0 || v > 0xFFFF) return;
  // Example: 40000 fits in 16 bits and is stored as a negative int16_t; U16 gives 40000 back when
  // FMPT or TOPT is written.
  field = static_cast<int16_t>(static_cast<uint16_t>(v));
}

void TakeZoneNetNode(address& to, const address& from) {
  to.zone = from.zone;
  to.net = from.net;
  to.node = from.node;
}

// For "INTL 2:5020/1 2:5020/2" the value " 2:5020/1 2:5020/2" yields the destination first and the
// origin second. Only zone, net and node are taken, so points set by FMPT and TOPT stay.
void ParseIntl(Message& m, std::string_view value) {
  size_t pos = SkipBlanks(value, 0);
  std::string_view destWord = Word(value, pos).substr(0, kMaxIntlWord);
  pos = SkipBlanks(value, pos);
  std::string_view origWord = Word(value, pos).substr(0, kMaxIntlWord);
  address a;
  if (ParseAddress(a, destWord)) TakeZoneNetNode(m.dest, a);
  if (ParseAddress(a, origWord)) TakeZoneNetNode(m.orig, a);
}

void RecognizeKludge(Message& m, std::string_view k) {
  if (StartsWithNoCase(k, "TOPT")) {
    // After(k, 5) skips the keyword and the one character after it.
    SetPoint(m.dest.point, After(k, 5));
  } else if (StartsWithNoCase(k, "FMPT")) {
    SetPoint(m.orig.point, After(k, 5));
  } else if (StartsWithNoCase(k, "PID: ")) {
    SetField(m.pid, After(k, 5), kPidSize);
  } else if (StartsWithNoCase(k, "INTL")) {
    ParseIntl(m, After(k, 4));
  } else if (StartsWithNoCase(k, "FLAGS ")) {
    ParseFlags(After(k, 6), m.attributes, m.extFlags);
  } else if (StartsWithNoCase(k, "MSGID: ")) {
    MessageIdParse(m.msgId, After(k, 7));
    // The MSGID address fills the origin only while no origin net is known.
    if (m.orig.net == 0) m.orig = m.msgId.addr;
  } else if (StartsWithNoCase(k, "REPLY: ")) {
    MessageIdParse(m.replyId, After(k, 7));
  } else if (StartsWithNoCase(k, "CHARSET: ") || StartsWithNoCase(k, "CHRS: ")) {
    // The whole kludge is passed on; ParseCharset skips the keyword itself.
    ParseCharset(m, k);
  } else if (StartsWithNoCase(k, "FDN: ")) {
    SetField(m.fdn, After(k, 5), kFdnSize);
  }
}

void RecognizeOrigin(Message& m, std::string_view line, int defaultZone) {
  // The last "(" is taken, so parentheses inside the origin text don't cut it. An open position
  // below the prefix size would make the text length negative.
  const size_t open = line.rfind('(');
  if (open == std::string_view::npos || open < kOriginPrefix.size()) return;
  SetField(m.originText, line.substr(kOriginPrefix.size(), open - kOriginPrefix.size()),
           kOriginTextSize);
  // Skips anything before the first digit, then reads up to ")" or a blank, so "(2:5020/1.5)"
  // gives "2:5020/1.5". An origin whose net is already set is not replaced.
  size_t pos = open + 1;
  while (pos < line.size() && !IsDigit(line[pos])) ++pos;
  size_t end = pos;
  while (end < line.size() && line[end] != ')' && line[end] != ' ') ++end;
  address a;
  if (ParseAddressWithZone(a, line.substr(pos, end - pos), defaultZone) && m.orig.net == 0)
    m.orig = a;
}

void RecognizeLine(Message& m, std::string_view line, int defaultZone) {
  if (!line.empty() && line[0] == kKludgeMark) {
    RecognizeKludge(m, line.substr(1));
  } else if (StartsWith(line, kTearPrefix)) {
    SetField(m.tearLine, line.substr(kTearPrefix.size()), kTearLineSize);
  } else if (StartsWith(line, kOriginPrefix)) {
    RecognizeOrigin(m, line, defaultZone);
  }
}

// Appends the piece through the charset import, keeping `reserve` characters of room.
void AppendTranslated(Message& m, std::string_view piece, uint32_t reserve) {
  // Only the first kMaxAppendPiece bytes are looked at, and they end at a NUL.
  piece = CutAtNul(piece.substr(0, std::min(piece.size(), kMaxAppendPiece)));
  const bool national = m.charsetLevel == kCharsetNational;
  const bool eightBit = m.charsetLevel == kCharsetEightBit &&
                        (m.charsetIndex == kLevel2Mac || m.charsetIndex == kLevel2Latin1);
  for (char ch : piece) {
    const auto c = static_cast<uint8_t>(ch);
    char one = ch;
    // out views `one`, so rewriting one below changes what is appended.
    std::string_view out(&one, 1);
    // A national set translates the printable bytes 32 to 126 one to one. Only the Mac and Latin-1
    // eight-bit sets translate bytes from 0x80, each into a string.
    if (national && c >= 32 && c < 127) {
      one = static_cast<char>(Level1Import(m.charsetIndex, c));
    } else if (eightBit && c >= 0x80) {
      out = Level2Import(m.charsetIndex, c);
    }
    // Stops at the first character that would leave fewer than reserve bytes free; the rest of the
    // piece is dropped.
    if (m.TextRoom() < reserve + out.size()) break;
    m.text.append(out);
  }
}

void AppendLineEnd(Message& m) {
  if (m.TextRoom() >= 1) m.text.push_back(kLineEnd);
}

// A bare "---" counts only when a line end follows it.
bool IsControlLine(std::string_view line, bool hasLineEnd) {
  return (!line.empty() && line[0] == kKludgeMark) || StartsWith(line, kTearPrefix) ||
         (hasLineEnd && line == kBareTear) || StartsWith(line, kOriginPrefix) ||
         StartsWith(line, kSeenByPrefix);
}

bool HasHighCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
}

std::string Kludge(std::string_view body) {
  std::string line(1, kKludgeMark);
  line += body;
  return line;
}

std::string IdKludge(std::string_view keyword, const MessageId& id) {
  char seq[16];
  // The sequence number becomes eight lower-case hex digits after a blank, so 0x1A2B gives "
  // 00001a2b".
  std::snprintf(seq, sizeof seq, " %08x", static_cast<unsigned>(id.seq));
  return Kludge(std::string(keyword) + FormatAddress(id.addr, 5) + seq);
}

unsigned U16(int16_t v) { return static_cast<uint16_t>(v); }

void AddNetmailKludges(const Message& m, std::vector<std::string>& lines) {
  char buf[96];
  if (m.orig.point != 0) {
    std::snprintf(buf, sizeof buf, "FMPT %u", U16(m.orig.point));
    lines.push_back(Kludge(buf));
  }
  if (m.dest.point != 0) {
    std::snprintf(buf, sizeof buf, "TOPT %u", U16(m.dest.point));
    lines.push_back(Kludge(buf));
  }
  // INTL needs both zones. It lists the destination before the origin, the order ParseIntl reads.
  if (m.orig.zone != 0 && m.dest.zone != 0) {
    std::snprintf(buf, sizeof buf, "INTL %u:%u/%u %u:%u/%u", U16(m.dest.zone), U16(m.dest.net),
                  U16(m.dest.node), U16(m.orig.zone), U16(m.orig.net), U16(m.orig.node));
    lines.push_back(Kludge(buf));
  }
}

// The kludge lines that go in front of the text, each with its CR, in text order.
std::string KludgeBlock(const Message& m, uint8_t kind) {
  // Listed in the order they are put in front, so the last one listed comes first.
  std::vector<std::string> lines;
  const std::string charset = FormatCharset(m);
  // For an eight-bit set the charset kludge is written only when the text holds a byte from 0x80.
  if (!charset.empty() && (m.charsetLevel == kCharsetNational || HasHighCharacter(m.text)))
    lines.push_back(Kludge(charset));
  if (!m.fdn.empty()) lines.push_back(Kludge("FDN: " + m.fdn));
  // Netmail gets no PID kludge.
  if (!m.pid.empty() && kind != kKindNet) lines.push_back(Kludge("PID: " + m.pid));
  if (m.replyId.seq != 0) lines.push_back(IdKludge("REPLY: ", m.replyId));
  if (m.msgId.seq != 0) lines.push_back(IdKludge("MSGID: ", m.msgId));
  if (kind == kKindNet) {
    lines.push_back(Kludge("FLAGS " + FormatFlags(m.attributes, m.extFlags)));
    AddNetmailKludges(m, lines);
  }
  std::string block;
  // Reversed, a netmail block reads INTL, TOPT, FMPT, FLAGS, MSGID, REPLY, FDN, then the charset
  // kludge.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    // CutAtNul keeps a NUL inside a field out of the text.
    block.append(CutAtNul(*it));
    block.push_back(kLineEnd);
  }
  return block;
}

// Two line ends (one empty line after the text), the tear line and, for echomail, the
// origin line, each with its CR.
std::string TearAndOrigin(const Message& m, uint8_t kind) {
  std::string tail(2, kLineEnd);
  tail.append(kTearPrefix).append(CutAtNul(m.tearLine)).push_back(kLineEnd);
  if (kind != kKindEcho) return tail;
  const std::string addr = FormatAddress(m.orig, 4);
  // The origin text is shortened so that text and address take at most 65 characters. With an
  // 8-character address, 57 remain and the line is 11 + 57 + 2 + 8 + 1 = 79.
  const size_t room = addr.size() < kOriginTextAndAddress ? kOriginTextAndAddress - addr.size() : 0;
  const std::string_view text = CutAtNul(std::string_view(m.originText).substr(0, room));
  tail.append(kOriginPrefix).append(text).append(" (").append(addr).append(")");
  tail.push_back(kLineEnd);
  return tail;
}

// Removing trailing blanks and line ends first makes TearAndOrigin's two line ends give exactly
// one empty line before the tear line.
void TrimTrailingBlanks(std::string& text) {
  // One character always stays.
  while (text.size() > 1 && (text.back() == ' ' || text.back() == kLineEnd)) text.pop_back();
}

}  // namespace

void AddLine(Message& m, std::string_view line, int defaultZone) {
  line = CutAtNul(line);
  // Recognized before appending, so kludges fill their fields even when the text has no room left
  // for the line.
  RecognizeLine(m, line, defaultZone);
  // A reserve of 1 keeps room for the line end that follows.
  AppendTranslated(m, line, 1);
  AppendLineEnd(m);
}

void AppendText(Message& m, std::string_view piece) { AppendTranslated(m, piece, 0); }

void StripControlLines(Message& m) {
  std::string kept;
  kept.reserve(m.textCapacity);
  std::string_view text = m.text;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t cr = text.find(kLineEnd, pos);
    const bool hasLineEnd = cr != std::string_view::npos;
    const size_t end = hasLineEnd ? cr : text.size();
    const std::string_view line = text.substr(pos, end - pos);
    // A last line without a line end is kept without one.
    if (!IsControlLine(line, hasLineEnd)) {
      kept.append(line);
      if (hasLineEnd) kept.push_back(kLineEnd);
    }
    pos = hasLineEnd ? cr + 1 : text.size();
  }
  m.text = std::move(kept);
}

void ToExportForm(Message& m) {
  if (m.charsetLevel == kCharsetNone) {
    // Without a charset, every byte goes through Level0Char on each call. The national translation
    // runs only once, guarded by textInExportForm, which FromExportForm clears.
    for (char& c : m.text) c = static_cast<char>(Level0Char(static_cast<uint8_t>(c)));
  } else if (m.charsetLevel == kCharsetNational && !m.textInExportForm) {
    for (char& c : m.text) c = static_cast<char>(Level1Export(m.charsetIndex, static_cast<uint8_t>(c)));
    m.textInExportForm = true;
  }
}

void FromExportForm(Message& m) {
  if (m.charsetLevel != kCharsetNational || !m.textInExportForm) return;
  for (char& c : m.text) {
    const auto u = static_cast<uint8_t>(c);
    if (u >= 32 && u <= 127) c = static_cast<char>(Level1Import(m.charsetIndex, u));
  }
  m.textInExportForm = false;
}

bool WriteKludges(Message& m, uint8_t kind, bool kludgesInSubfields) {
  // Built whole before the text changes: a message without its kludges or tear line is a
  // broken one, so it is all or nothing.
  std::string text = kludgesInSubfields ? std::string() : KludgeBlock(m, kind);
  text.append(m.text);
  // Local messages get neither the trimming nor the tear line.
  if (kind != kKindLocal) {
    TrimTrailingBlanks(text);
    text.append(TearAndOrigin(m, kind));
  }
  // The new text must stay below textCapacity; on failure m.text is left as it was.
  if (text.size() >= m.textCapacity) return false;
  m.text = std::move(text);
  return true;
}

bool InsertLine(Message& m, std::string_view line, size_t position) {
  line = CutAtNul(line);
  if (m.TextRoom() < line.size() + 1) return false;
  // A position past the end appends the line.
  position = std::min(position, m.text.size());
  std::string piece(line);
  piece.push_back(kLineEnd);
  m.text.insert(position, piece);
  return true;
}

void ParseCharset(Message& m, std::string_view kludge) {
  // Cleared even when the kludge is not understood, so a later FromExportForm leaves the text
  // alone.
  m.textInExportForm = false;
  size_t pos = kludge.find(' ');
  if (pos == std::string_view::npos) pos = kludge.size();
  pos = SkipBlanks(kludge, pos);
  const std::string_view name = Word(kludge, pos).substr(0, kMaxCharsetName);
  pos = SkipBlanks(kludge, pos);
  // For "CHRS: CP866 2" the name is "CP866" and the level character is '2'. Any other level
  // character returns with level and index unchanged.
  const char level = pos < kludge.size() ? kludge[pos] : '\0';
  int index = -1;
  if (level == '1') {
    index = FindLevel1Set(name);
  } else if (level == '2') {
    index = FindLevel2Set(name);
  } else {
    return;
  }
  // A name the set tables don't know resets the message to no charset with index 0.
  m.charsetLevel = index < 0 ? kCharsetNone : static_cast<uint8_t>(level - '0');
  m.charsetIndex = index < 0 ? 0 : static_cast<uint16_t>(index);
}

std::string FormatCharset(const Message& m) {
  if (m.charsetLevel == kCharsetNational) {
    const std::string_view name = Level1SetName(m.charsetIndex);
    return name.empty() ? std::string() : "CHRS: " + std::string(name) + " 1";
  }
  if (m.charsetLevel == kCharsetEightBit) {
    std::string_view name = Level2SetName(m.charsetIndex);
    // The Mac and Latin-1 sets, whose high bytes AppendTranslated converts on import, are
    // announced under the IBM PC set's name.
    if (m.charsetIndex == kLevel2Mac || m.charsetIndex == kLevel2Latin1)
      name = Level2SetName(kLevel2IbmPc);
    return name.empty() ? std::string() : "CHRS: " + std::string(name) + " 2";
  }
  return {};
}

}  // namespace ktb
