// Macro lines ("#name args" or a line whose first word names a macro): the sysop's DOS
// string with the sender's values and the line's arguments put in, checked like a
// command's arguments, and run through the command processor.
//
// The DOS string is fixed text; every value put into it (the sender's name, address and
// password, the arguments, the paths they resolve to) is a substituted word, quoted for
// the shell, so no argument can run a command of its own or redirect anything.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/commands.h"
#include "config/config_files.h"
#include "config/macros.h"
#include "config/record_fields.h"
#include "config/text.h"
#include "netmail/argument_checks.h"
#include "netmail/command_bodies.h"
#include "netmail/dos_command.h"
#include "netmail/interpreter.h"
#include "platform/ascii.h"
#include "runner/command_line.h"

namespace ktb {

namespace {

constexpr std::string_view kPlaceholderTypes = "AFWITYLVG";

// One word of the DOS string after the sender's values and the arguments are put in.
struct MacroWord {
  std::string text;
  char type = 'V';           // the argument type its value is checked by
  bool substituted = false;  // the value came from the sender or the line
  bool secret = false;       // the password
  bool splits = false;       // a value with blanks becomes several words (the name)
  bool missing = false;      // a placeholder without an argument left for it
};

// The sender's value that a %-word names, or std::nullopt for any other word.
std::optional<MacroWord> SenderValue(std::string_view word, const UserRecord& user) {
  MacroWord w;
  w.substituted = true;
  w.splits = true;
  if (EqualsNoCase(word, "%ADD")) w.text = user.address;
  else if (EqualsNoCase(word, "%NAME")) w.text = user.name;
  else if (EqualsNoCase(word, "%PWD")) w.text = user.password;
  else if (EqualsNoCase(word, "%CLVL")) w.text = std::to_string(user.clvl);
  else if (EqualsNoCase(word, "%ALVL")) w.text = std::to_string(user.alvl);
  else if (EqualsNoCase(word, "%ACC")) w.text = std::string(1, user.flag);
  else if (EqualsNoCase(word, "%MAXKB")) w.text = std::to_string(user.maxKb);
  else return std::nullopt;
  w.secret = EqualsNoCase(word, "%PWD");
  return w;
}

// '%' and a type letter: a placeholder for the next argument of the line.
char PlaceholderType(std::string_view word) {
  if (word.size() != 2 || word[0] != '%') return 0;
  const char type = AsciiUpper(word[1]);
  return kPlaceholderTypes.find(type) != std::string_view::npos ? type : 0;
}

struct Expansion {
  std::string program;
  std::vector<MacroWord> words;  // words 1 onwards
  bool badCount = false;         // too few or too many arguments
};

Expansion Expand(const MacroRecord& macro, const std::vector<std::string>& arguments, const UserRecord& user) {
  const std::vector<std::string> dos = SplitWords(macro.command);
  Expansion e;
  e.program = dos[0];
  size_t next = 1;  // arguments[0] is the macro's name
  for (size_t j = 1; j < dos.size(); ++j) {
    if (std::optional<MacroWord> value = SenderValue(dos[j], user)) {
      e.words.push_back(std::move(*value));
    } else if (const char type = PlaceholderType(dos[j])) {
      MacroWord w;
      w.type = type;
      w.substituted = true;
      if (next < arguments.size()) {
        w.text = arguments[next++];
      } else {
        w.missing = true;
        e.badCount = true;
      }
      e.words.push_back(std::move(w));
    } else {
      MacroWord w;
      w.text = dos[j];
      e.words.push_back(std::move(w));
    }
  }
  if (next < arguments.size()) e.badCount = true;
  return e;
}

// The pseudo command the words are checked against: the macro's name, level and flag,
// one argument per word. A word still waiting for its argument is not checked: the count
// is answered after the checks.
CommandRecord PseudoCommand(const MacroRecord& macro, const Expansion& e) {
  CommandRecord entry;
  entry.name = macro.name;
  entry.clvl = macro.clvl;
  entry.flag = macro.flag;
  entry.argCount = static_cast<uint8_t>(e.words.size());
  for (const MacroWord& w : e.words) entry.argTypes += w.missing ? 'V' : w.type;
  return entry;
}

// Every word followed by one blank.
CommandLine BuildLine(const Expansion& e) {
  CommandLine line;
  line.Fixed(e.program + " ");
  for (const MacroWord& w : e.words) {
    if (!w.substituted) {
      line.Fixed(w.text + " ");
    } else if (!w.splits) {
      line.Substituted(w.text, w.secret).Fixed(" ");
    } else {
      for (const std::string& part : BlankSeparatedWords(w.text)) line.Substituted(part, w.secret).Fixed(" ");
    }
  }
  return line;
}

}  // namespace

namespace cmd {

bool MacroLine(CommandContext& ctx, std::string_view macroLine) {
  const std::vector<std::string> arguments = SplitWords(macroLine);
  MacroList& macros = ctx.config().macros();
  if (macros.FindByLookup1(std::string_view(arguments[0])) < 0) return ctx.Say(" Not-existent macro !");
  const MacroRecord macro = macros.record();

  Expansion e = Expand(macro, arguments, ctx.user);
  const CommandRecord entry = PseudoCommand(macro, e);
  std::vector<std::string> checked = {e.program};
  for (const MacroWord& w : e.words) checked.push_back(w.text);
  CheckResult result = CheckCommandLine(entry, ctx.user, checked, ctx.config().areas(), ctx.run.settings.defaultZone);
  if (result.refusal != Refusal::kNone) return ReportRefusal(ctx.report, result, ctx.echo);
  if (e.badCount) return ctx.Say(" Bad args number !");

  for (size_t j = 0; j < e.words.size(); ++j) {
    MacroWord& w = e.words[j];
    w.text = checked[j + 1];  // a date as the check wrote it
    const char type = entry.argTypes[j];
    if (type == 'A' || type == 'F' || type == 'W') w.text = result.args[j].path;
  }
  return RunDosCommand(ctx.run, BuildLine(e), macro.redirect == 'Y').stop;
}

}  // namespace cmd

}  // namespace ktb
