// A command line for the command processor, built from two kinds of text: fixed text (the
// sysop's command strings and settings, run as written) and substituted words (anything
// that came from a netmail: macro arguments, the sender's name, file names). The shell
// never reads a substituted word as anything but one literal word, and the runner's
// redirections are taken from fixed text only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

struct CommandPiece {
  std::string text;
  bool substituted = false;
  bool secret = false;  // a substituted password: shown as "****" wherever the line is shown
};

class CommandLine {
 public:
  CommandLine() = default;
  // A line that is fixed text as a whole (a sysop's own DOS command).
  explicit CommandLine(std::string_view fixed) { Fixed(fixed); }

  CommandLine& Fixed(std::string_view text);
  CommandLine& Substituted(std::string_view word, bool secret = false);

  const std::vector<CommandPiece>& pieces() const { return pieces_; }
  std::vector<CommandPiece>& pieces() { return pieces_; }
  bool HasSubstituted() const;

 private:
  std::vector<CommandPiece> pieces_;
};

// The word as one literal word for the POSIX shell: in single quotes, each ' written
// as '\''.
std::string ShellQuote(std::string_view word);

// The text the shell is given: fixed text as written, each substituted word quoted for
// the quoting context the fixed text leaves it in (outside quotes, inside '...' or
// "..."). std::nullopt when a word cannot be kept literal there: the fixed text before it
// holds a command, arithmetic or parameter substitution (` $( ${ $'), ends in a pending
// '\' or '$', or puts a line end in the script; a substituted word holds a control
// character; any piece holds a NUL. showSecrets false writes secret words as "****" (for
// the log).
std::optional<std::string> ShellText(const CommandLine& line, bool showSecrets = true);

// Follows the shell's quoting through fixed text, one character at a time: whether a
// character stands outside every quote (where '<' and '>' are the runner's redirections),
// and whether a substituted word may follow.
class QuoteTracker {
 public:
  enum class Context { kPlain, kSingle, kDouble };

  // The next character stands outside every quote and is not escaped.
  bool AtPlain() const { return context_ == Context::kPlain && !escaped_; }
  void Feed(char c);

  Context context() const { return context_; }
  // A substituted word can be quoted literally at this point.
  bool WordMayFollow() const { return !escaped_ && !dollar_ && !expansion_; }

 private:
  Context context_ = Context::kPlain;
  bool escaped_ = false;    // the previous character was an escaping '\'
  bool dollar_ = false;     // the previous character was an unquoted or double-quoted '$'
  bool expansion_ = false;  // a ` $( ${ or $' has been seen outside single quotes
};

}  // namespace ktb
