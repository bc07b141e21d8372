/*
 * Turns InfoNet request messages into Search and SSearch command lines. The classification by
 * recipient or subject picks where the words come from: ZirozeRequestText turns a subject into
 * CR-ended lines, and RequestCommandLines splits CR-ended text and passes each line through
 * CommandLineOf.
 */
#include "infonet/request_lines.h"

#include "config/text.h"
#include "msgbase/message.h"
#include "platform/ascii.h"

namespace ktb {

namespace {

bool HoldsSpace(std::string_view text) {
  for (const char c : text) {
    if (IsSpace(c)) return true;
  }
  return false;
}

// The command line of one request line, or "" when the line holds no usable word.
std::string CommandLineOf(std::string_view line) {
  if (line.empty() || line.front() == ' ') return {};
  const std::string_view word = TrimSpace(line);
  if (word.empty() || word.size() > kMaxSearchWord || HoldsSpace(word)) return {};
  // A leading slash asks for SSearch, so "/init" gives "SSearch init".
  if (word.front() == '/') {
    if (word.size() == 1) return {};  // a slash alone names nothing to look for
    return "SSearch " + std::string(word.substr(1));
  }
  return "Search " + std::string(word);
}

}  // namespace

RequestKind ClassifyRequest(std::string_view to, std::string_view subject) {
  if (EqualsNoCase(to, "ZIROZE")) return RequestKind::kZiroze;
  if (EqualsNoCase(subject, "SEARCH")) return RequestKind::kSearch;
  return RequestKind::kNone;
}

RequestKind ClassifyRequest(const MessageSummary& summary) {
  return ClassifyRequest(summary.to, summary.subject);
}

std::string ZirozeRequestText(std::string_view subject) {
  std::string text;
  size_t words = 0;
  for (const std::string& word : BlankSeparatedWords(TrimSpace(subject))) {
    // The count is compared before it is raised, so exactly kMaxZirozeWords words are kept: at the
    // 31st word the count is 30 and the loop stops.
    if (words++ == kMaxZirozeWords) break;
    text += word;
    text += '\r';
  }
  return text;
}

std::vector<std::string> RequestCommandLines(std::string_view text) {
  std::vector<std::string> commands;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t cr = text.find('\r', pos);
    const size_t end = cr == std::string_view::npos ? text.size() : cr;
    std::string command = CommandLineOf(text.substr(pos, end - pos));
    if (!command.empty()) commands.push_back(std::move(command));
    // This steps past the CR. When no CR is left, end is text.size(), so pos passes the end and
    // the loop stops; a trailing CR adds no empty last line.
    pos = end + 1;
  }
  return commands;
}

}  // namespace ktb
