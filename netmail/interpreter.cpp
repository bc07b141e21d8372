// The line loop of the command interpreter.
#include "netmail/interpreter.h"

#include <string>
#include <string_view>
#include <vector>

#include "config/commands.h"
#include "config/config_files.h"
#include "config/macros.h"
#include "config/text.h"
#include "config/users.h"
#include "msgbase/kludges.h"
#include "netmail/argument_checks.h"
#include "netmail/command_bodies.h"
#include "platform/ascii.h"
#include "log/console.h"
#include "log/log.h"

namespace ktb {

namespace {

constexpr std::string_view kNotExistent = "  Not-existent command !";
constexpr std::string_view kMask = "****";

bool IsDataBlockCommand(int position) {
  return position == kCmdEdit || position == kCmdAppend || position == kCmdBatch ||
         position == kCmdMBatch || position == kCmdSendMsg;
}

// Comments: ';', '*' or a control character first (an empty line too).
bool IsCommentLine(std::string_view line) {
  const auto first = static_cast<unsigned char>(FirstNonSpace(line));
  return first == ';' || first == '*' || first < 32;
}

bool EndsMessage(std::string_view trimmed) {
  return StartsWithNoCase(trimmed, "---") || EqualsNoCase(trimmed, "END");
}

void ApplyAlias(std::string& word) {
  if (EqualsNoCase(word, "FLIST")) word = "FILES";
  else if (EqualsNoCase(word, "ALIST")) word = "AREAS";
  else if (EqualsNoCase(word, "ADOS")) word = "DOS";
}

// The rest of the line as written after its first word and the blanks that follow it.
std::string ArgumentTextOf(std::string_view line) {
  size_t p = 0;
  while (p < line.size() && IsSpace(line[p])) ++p;
  while (p < line.size() && line[p] != ' ') ++p;
  while (p < line.size() && line[p] == ' ') ++p;
  return std::string(line.substr(p));
}

// Replaces the text of comma field `field` (1-based) of text by the mask.
void MaskField(std::string& text, size_t start, int field) {
  size_t begin = start;
  for (int f = 1; f < field; ++f) {
    const size_t comma = text.find(',', begin);
    if (comma == std::string::npos) return;
    begin = comma + 1;
  }
  size_t end = text.find(',', begin);
  if (end == std::string::npos) end = text.size();
  if (end > begin) text.replace(begin, end - begin, kMask);
}

// The lines after the command line up to the one that begins with '@'; pos moves past it.
std::string TakeDataBlock(std::string_view text, size_t& pos) {
  std::string block;
  while (pos < text.size()) {
    const size_t cr = text.find('\r', pos);
    const size_t next = cr == std::string_view::npos ? text.size() : cr + 1;
    const std::string_view line = text.substr(pos, next - pos);
    pos = next;
    if (!line.empty() && line[0] == '@') break;
    block.append(line);
    if (cr == std::string_view::npos) block.push_back('\r');
  }
  return block;
}

bool FromCompanionShell(const Message& m) {
  if (m.tearLine.find("KtbShell") != std::string::npos) return true;
  const std::string marker = std::string(1, kKludgeMark) + "KTBSHELL";
  size_t pos = 0;
  while (pos < m.text.size()) {
    if (m.text.compare(pos, marker.size(), marker) == 0) return true;
    const size_t cr = m.text.find('\r', pos);
    if (cr == std::string::npos) break;
    pos = cr + 1;
  }
  return false;
}

// The shell marker of the sender's stored record (never a KINDLY user's). The lookup
// works on copies: it upper-cases its texts, and the user's name and address are shown
// and used as stored.
void MarkShellUser(NetmailRun& run, UserRecord& user) {
  user.shellState = 'R';
  UserList& users = run.config.users();
  if (users.FindByLookups(std::string_view(user.name), std::string_view(user.address)) < 0) return;
  if (users.record().shellState == 'R') return;
  users.record().shellState = 'R';
  users.WriteRecord(users.current());
}

struct LineOutcome {
  bool stop = false;  // the report was cut: nothing more may be said
  bool end = false;   // the message ends after this line
};

class LineInterpreter {
 public:
  LineInterpreter(NetmailRun& run, UserRecord& user, std::string_view text, int& found)
      : run_(run), user_(user), text_(text), found_(found) {}

  // Executes the line that ended before pos; pos moves past a data block.
  LineOutcome Execute(std::string_view line, size_t& pos);

 private:
  bool Say(std::string_view text) { return run_.report.ReportLine(text); }
  bool NotExistent();
  CommandContext ContextFor(std::vector<std::string> words, std::string argumentText, std::string_view echo);

  NetmailRun& run_;
  UserRecord& user_;
  std::string_view text_;
  int& found_;
};

bool LineInterpreter::NotExistent() {
  LogVerbose(kNotExistent);
  return Say(kNotExistent);
}

CommandContext LineInterpreter::ContextFor(std::vector<std::string> words, std::string argumentText,
                                           std::string_view echo) {
  CommandContext ctx(run_, user_, run_.report);
  ctx.words = std::move(words);
  ctx.argumentText = std::move(argumentText);
  ctx.echo = echo;
  ctx.found = &found_;
  return ctx;
}

LineOutcome LineInterpreter::Execute(std::string_view line, size_t& pos) {
  LineOutcome out;
  if (IsCommentLine(line)) return out;
  const std::string echo = ">" + MaskPasswords(line);
  LogVerbose(echo);
  // A cut here still executes the line; its answers are lost and the message ends.
  if (!run_.infoNetMode) out.stop = Say(echo);
  out.end = out.stop;

  const std::string_view trimmed = TrimSpace(line);
  if (EndsMessage(trimmed)) {
    if (!run_.infoNetMode) out.stop = Say("Done!") || out.stop;
    out.end = true;
    return out;
  }
  std::vector<std::string> words = SplitWords(trimmed);
  ApplyAlias(words[0]);
  std::string argumentText = ArgumentTextOf(line);
  if (words.size() == 1 && words[0][0] == '$') {
    argumentText = words[0];
    words = SplitWords("Files " + words[0]);
  }
  ConfigFiles& config = run_.config;

  // Macros and texts are the sysop's; an InfoNet request only runs the built-in searches.
  if (!run_.infoNetMode) {
    const bool macroName = config.macros().FindByLookup1(std::string_view(words[0])) >= 0;
    if (macroName || trimmed[0] == '#') {
      const std::string_view macroLine = trimmed[0] == '#' ? trimmed.substr(1) : trimmed;
      CommandContext ctx = ContextFor(std::move(words), std::move(argumentText), echo);
      out.stop = cmd::MacroLine(ctx, macroLine) || out.stop;
      out.end = out.end || out.stop;
      return out;
    }
    if (trimmed[0] == '!') {
      const std::string name = words[0].substr(1);
      CommandContext ctx = ContextFor(std::move(words), std::move(argumentText), echo);
      out.stop = cmd::TextLine(ctx, name) || out.stop;
      out.end = out.end || out.stop;
      return out;
    }
  }

  const int position = config.commands().FindCommand(words[0]);
  if (position < 0) {
    out.stop = NotExistent() || out.stop;
    out.end = out.end || out.stop;
    return out;
  }
  CommandContext ctx = ContextFor(std::move(words), std::move(argumentText), echo);
  if (IsDataBlockCommand(position)) ctx.dataBlock = TakeDataBlock(text_, pos);
  const CommandRecord& entry = config.commands().entry(position);
  CheckResult checked = CheckCommandLine(entry, user_, ctx.words, config.areas(), run_.settings.defaultZone);
  bool stop;
  if (checked.refusal != Refusal::kNone) {
    stop = ReportRefusal(run_.report, checked, echo);
  } else if (const CommandBody body = CommandBodyAt(position); body == nullptr) {
    stop = NotExistent();
  } else {
    ctx.position = position;
    ctx.entry = &entry;
    ctx.args = std::move(checked.args);
    stop = body(ctx);
  }
  out.stop = stop || out.stop;
  out.end = out.end || out.stop;
  return out;
}

}  // namespace

std::vector<std::string> SplitWords(std::string_view line) {
  std::vector<std::string> words;
  size_t start = 0;
  while (true) {
    const size_t blank = line.find(' ', start);
    if (blank == std::string_view::npos) {
      words.emplace_back(line.substr(start));
      return words;
    }
    words.emplace_back(line.substr(start, blank - start));
    start = blank + 1;
  }
}

std::string MaskPasswords(std::string_view line) {
  std::string out(line);
  // Words end at any white space here, not only at a blank: a line that the interpreter
  // does not run as Config may still carry a password.
  auto skipSpace = [&out](size_t p) {
    while (p < out.size() && IsSpace(out[p])) ++p;
    return p;
  };
  auto wordEnd = [&out](size_t p, std::string_view stops) {
    while (p < out.size() && !IsSpace(out[p]) && stops.find(out[p]) == std::string_view::npos) ++p;
    return p;
  };
  const size_t p = skipSpace(0);
  const size_t commandEnd = wordEnd(p, "");
  if (!EqualsNoCase(std::string_view(out).substr(p, commandEnd - p), "Config")) return out;
  const size_t arg = skipSpace(commandEnd);
  if (arg >= out.size()) return out;
  if (IsDigit(out[arg])) {
    // User line: the password (field 3) and the default TIC password (field 12).
    MaskField(out, arg, 12);
    MaskField(out, arg, 3);
  } else if (out[arg] == '@') {
    MaskField(out, arg, 2);  // route link: its password
  } else {
    const size_t nameEnd = wordEnd(arg, ",\\");
    if (!EqualsNoCase(std::string_view(out).substr(arg, nameEnd - arg), "KindlyPwd")) return out;
    size_t value = nameEnd;
    while (value < out.size() && (IsSpace(out[value]) || out[value] == ',')) ++value;
    if (value < out.size()) out.replace(value, out.size() - value, kMask);
  }
  return out;
}

void ExecuteMessage(NetmailRun& run, UserRecord& user) {
  const Message& m = run.mail.work;
  ReportAddressee addressee;
  addressee.name = m.from;
  addressee.destination = m.orig;
  addressee.replyTo = m.msgId;
  addressee.msgFlags = user.msgFlags;
  addressee.maxMsg = user.maxMsg;
  run.report.Begin(addressee);
  run.packetSent = false;
  if (user.flag != 'P' && FromCompanionShell(m)) {
    MarkShellUser(run, user);
    ConsoleLine(kConsoleMain, "KTB-Shell");
  } else {
    ConsoleLine(kConsoleMain, "");
  }

  // A copy: a body may reuse the work message.
  const std::string text = m.text;
  int found = 0;
  LineInterpreter interpreter(run, user, text, found);
  bool stop = false;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t cr = text.find('\r', pos);
    const size_t end = cr == std::string::npos ? text.size() : cr;
    const std::string_view line = std::string_view(text).substr(pos, end - pos);
    pos = cr == std::string::npos ? text.size() : cr + 1;
    const LineOutcome outcome = interpreter.Execute(line, pos);
    stop = outcome.stop;
    if (outcome.end) break;
  }
  // A cut report has written its last part already.
  if (stop) return;
  if (!run.infoNetMode || found > 0) run.report.Finish();
}

}  // namespace ktb
