#include <optional>
#include <string>

#include "config/files.h"
#include "msgbase/attributes.h"
#include "outbound/busy_flag.h"
#include "outbound/flow_cache.h"
#include "outbound/outbound.h"
#include "outbound/queued_size.h"
#include "platform/ascii.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/textfile.h"

namespace ktb {
namespace {

// The four flavours a flow file can have, as the mailers name them.
constexpr const char* kFlowExtensions[] = {"flo", "clo", "dlo", "hlo"};

// Lower-case hexadecimal of the unsigned 16-bit value (a net of 32768 and above must not
// turn into eight digits), zero-padded to width.
std::string Hex(int16_t value, int width) {
  static constexpr char kDigits[] = "0123456789abcdef";
  unsigned v = static_cast<uint16_t>(value);
  std::string out;
  while (v != 0 || static_cast<int>(out.size()) < width) {
    out.insert(out.begin(), kDigits[v & 0xF]);
    v >>= 4;
  }
  return out;
}

// Normal, then each later rule wins: immediate, direct, crash, hold.
char FlavourLetter(uint16_t attributes, uint16_t extFlags) {
  char c = 'f';
  if (extFlags & kExtImmediate) c = 'c';
  if (extFlags & kExtDirect) c = 'd';
  if (attributes & kMsgCrash) c = 'c';
  if (attributes & kMsgHold) c = 'h';
  return c;
}

std::string FlowExtension(char flavour) { return std::string(1, flavour) + "lo"; }

// "#" (truncate after sending) wins over "^" (delete after sending).
std::string FlowLine(std::string_view file, uint16_t extFlags) {
  std::string line;
  if (extFlags & kExtTruncFile) {
    line = "#";
  } else if (extFlags & kExtKillFile) {
    line = "^";
  }
  line += file;
  return line;
}

// Where one node's files live: the zone directory, or the point's directory inside it,
// and the base name that all its files share.
struct NodeFiles {
  std::string dir;
  std::string base;

  // The existing file of that extension in any letter case, else the lower-case name.
  std::string Path(std::string_view extension) const {
    std::string name = JoinPath(dir, base + "." + std::string(extension));
    std::optional<std::string> existing = ResolveExisting(name);
    return existing ? *existing : name;
  }
};

// The directory found in any letter case; when missing, the lower-case name given, made
// first when create is set. std::nullopt when it cannot be made.
std::optional<std::string> SubDirectory(const std::string& parent, const std::string& name,
                                        bool create) {
  std::string path = JoinPath(parent, name);
  if (std::optional<std::string> existing = ResolveExisting(path)) return existing;
  if (create && !MakeDirectory(path)) return std::nullopt;
  return path;
}

// std::nullopt when the outbound itself is missing or a directory cannot be made.
std::optional<NodeFiles> Locate(const std::string& outbound, const address& own,
                                const address& dest, bool create) {
  std::optional<std::string> root = ResolveExisting(outbound);
  if (!root) return std::nullopt;
  std::string zoneDir = *root;
  if (dest.zone != 0 && own.zone != 0 && dest.zone != own.zone) {
    std::optional<std::string> other =
        SubDirectory(std::string(DirPart(*root)), std::string(BaseName(*root)) + "." + Hex(dest.zone, 3), create);
    if (!other) return std::nullopt;
    zoneDir = *other;
  }
  const std::string nodeBase = Hex(dest.net, 4) + Hex(dest.node, 4);
  if (dest.point == 0) return NodeFiles{zoneDir, nodeBase};
  std::optional<std::string> pointDir = SubDirectory(zoneDir, nodeBase + ".pnt", create);
  if (!pointDir) return std::nullopt;
  return NodeFiles{*pointDir, Hex(dest.point, 8)};
}

bool ListsFile(const std::string& listPath, std::string_view file) {
  TextReader reader(listPath);
  if (!reader.ok()) return false;
  std::string line;
  while (reader.ReadLine(line))
    if (EqualsNoCase(QueuedName(line), file)) return true;
  return false;
}

}  // namespace

BinkleyOutbound::BinkleyOutbound(std::string_view path, const address& own, BusyWait wait,
                                 FlowFileCache* cache, BusyFlags* flags)
    : Outbound(path, own), wait_(std::move(wait)), cache_(cache), flags_(flags) {}

bool BinkleyOutbound::Lists(const std::string& listPath, std::string_view file) {
  return cache_ != nullptr ? cache_->Lists(listPath, file) : ListsFile(listPath, file);
}

bool BinkleyOutbound::Append(const std::string& listPath, std::string_view line) {
  return cache_ != nullptr ? cache_->Append(listPath, line) : AppendTextLine(listPath, line);
}

bool BinkleyOutbound::IsQueued(const address& dest, std::string_view file, uint16_t attributes,
                               uint16_t extFlags) {
  if (file.empty() || HasControlCharacter(file)) return false;
  std::optional<NodeFiles> where = Locate(path_, own_, dest, false);
  if (!where) return false;
  const std::string list = IsFileRequest(attributes)
                               ? where->Path("req")
                               : where->Path(FlowExtension(FlavourLetter(attributes, extFlags)));
  return Lists(list, file);
}

bool BinkleyOutbound::Queue(const address& dest, std::string_view file, uint16_t attributes,
                            uint16_t extFlags) {
  if (file.empty() || HasControlCharacter(file)) return false;
  const bool request = IsFileRequest(attributes);
  // The mailer opens a flow line as it stands: only a full path names the right file.
  if (!request && !IsAbsolutePath(file)) return false;
  std::optional<NodeFiles> where = Locate(path_, own_, dest, true);
  if (!where) return false;

  // The mailer rewrites flow files while it holds the node's flag: the run's kept flag, or
  // one for this hand-over.
  std::optional<BusyFlag> own;
  if (flags_ != nullptr && flags_->keeping()) {
    const std::string key = JoinPath(where->dir, where->base);
    if (!flags_->Holds(key) && !flags_->Hold(key, where->Path("bsy"), wait_)) return false;
  } else {
    own.emplace(where->Path("bsy"), wait_);
    if (!own->held()) return false;
  }

  const char flavour = FlavourLetter(attributes, extFlags);
  if (!request) return Append(where->Path(FlowExtension(flavour)), FlowLine(file, extFlags));
  if (!Append(where->Path("req"), ToUpperAscii(file))) return false;
  if (flavour == 'f') return true;
  // An empty flow file of the flavour makes the mailer call for the request.
  return File::Open(where->Path(FlowExtension(flavour)), OpenMode::kCreate).ok();
}

int64_t BinkleyOutbound::QueuedKilobytes(const address& dest) {
  uint64_t total = 0;
  if (std::optional<NodeFiles> where = Locate(path_, own_, dest, false)) {
    for (const char* extension : kFlowExtensions) {
      TextReader reader(where->Path(extension));
      if (!reader.ok()) continue;
      std::string line;
      while (reader.ReadLine(line)) AddQueuedFileSize(QueuedName(line), total);
    }
  }
  return QueuedKilobytesOf(total);
}

}  // namespace ktb
