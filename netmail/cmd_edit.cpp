// Edit and Append: the command's data block written into a text file of an area (or, for
// the sysop, anywhere), with DOS line ends.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "netmail/command_bodies.h"
#include "platform/file.h"
#include "platform/path.h"

namespace ktb {

namespace {

constexpr char kEndOfFile = 26;
constexpr std::string_view kOpeningError = "  File opening error !";
constexpr std::string_view kFileError = "  File error !";

// LF characters are dropped and every CR becomes CR LF.
std::string DataBlockAsDosText(std::string_view block) {
  // The block's lines each end with CR; the text carries no line end after its last line.
  if (!block.empty() && block.back() == '\r') block.remove_suffix(1);
  std::string text;
  text.reserve(block.size() + block.size() / 32);
  for (char c : block) {
    if (c == '\n') continue;
    text.push_back(c);
    if (c == '\r') text.push_back('\n');
  }
  return text;
}

// Appends at the end of the existing file; a final end-of-file character is written over.
bool AppendText(CommandContext& ctx, const std::string& path, std::string_view text) {
  const std::optional<std::string> existing = ResolveExisting(path);
  File file = existing && IsRegularFile(*existing) ? File::Open(*existing, OpenMode::kReadWrite) : File();
  if (!file) return ctx.Say(kOpeningError);
  const std::optional<uint64_t> size = file.Size();
  if (!size) return ctx.Say(kFileError);
  uint64_t at = *size;
  char last = 0;
  if (at > 0) {
    if (!file.ReadAt(at - 1, &last, 1)) return ctx.Say(kFileError);
    if (last == kEndOfFile) --at;
  }
  const std::string data = "\r\n" + std::string(text);
  if (!file.WriteAt(at, data.data(), data.size())) return ctx.Say(kFileError);
  return false;
}

}  // namespace

namespace cmd {

// The old content stays whole until the new one is written: a temporary file is renamed
// over it.
bool Edit(CommandContext& ctx) {
  const std::string& path = ctx.args.at(0).path;
  if (IsDirectory(path) || !WriteFileAtomic(path, DataBlockAsDosText(ctx.dataBlock)))
    return ctx.Say(kOpeningError);
  return false;
}

bool Append(CommandContext& ctx) { return AppendText(ctx, ctx.args.at(0).path, DataBlockAsDosText(ctx.dataBlock)); }

}  // namespace cmd

}  // namespace ktb
