#include "outbound/busy_flag.h"

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/file.h"
#include "platform/system.h"

namespace ktb {
namespace {

enum class Attempt { kTaken, kBusy, kFailed };

constexpr std::string_view kOwnMark = "KTB";
constexpr size_t kFlagTextMax = 512;

// What our flags hold: the process id first, as the mailers write theirs, then our mark
// and the host, so that a flag a killed run left behind is told from anyone else's.
std::string OwnFlagText() { return std::to_string(ProcessId()) + " " + std::string(kOwnMark) + " " + HostName() + "\n"; }

// A flag of ours whose run is gone: our mark, this host, and no process of its id.
bool IsLeftByADeadRun(std::string_view text) {
  if (text.size() > kFlagTextMax || text.empty() || text.back() != '\n') return false;
  const size_t blank = text.find(' ');
  if (blank == std::string_view::npos || blank == 0) return false;
  long pid = 0;
  for (char c : text.substr(0, blank)) {
    if (c < '0' || c > '9' || pid > 100000000) return false;
    pid = pid * 10 + (c - '0');
  }
  const std::string rest(text.substr(blank + 1, text.size() - blank - 2));
  return rest == std::string(kOwnMark) + " " + HostName() && !ProcessExists(pid);
}

// Removes the flag when a killed run of ours left it; true when it went. The flag is
// removed only while its name still names the file that was read.
bool RemoveFlagLeftByADeadRun(const std::string& path) {
  File f = File::Open(path, OpenMode::kRead);
  const std::optional<FileStatus> status = f.Status();
  if (!status || status->size > kFlagTextMax) return false;
  std::string text(static_cast<size_t>(status->size), '\0');
  if (!f.ReadAt(0, text.data(), text.size()) || !IsLeftByADeadRun(text)) return false;
  return IsSameFileAs(f.path(), *status) && RemoveFile(f.path());
}

// Creates the flag only when no flag of that name exists in any letter case (the lookup
// finds an existing case variant, and the exclusive create then fails on it). created is
// the path made.
Attempt TryCreate(const std::string& path, std::string& created) {
  File f = File::Open(path, OpenMode::kCreateNew);
  if (!f) return f.error() == EEXIST ? Attempt::kBusy : Attempt::kFailed;
  created = f.path();
  f.Write(OwnFlagText());
  return Attempt::kTaken;
}

void Pause(const BusyWait& wait) {
  if (wait.pause) {
    wait.pause(wait.delay);
  } else {
    std::this_thread::sleep_for(wait.delay);
  }
}

}  // namespace

BusyFlag::BusyFlag(std::string path, const BusyWait& wait) : path_(std::move(path)) {
  const int attempts = wait.attempts < 1 ? 1 : wait.attempts;
  for (int i = 0; i < attempts; ++i) {
    if (i > 0) Pause(wait);
    std::string created;
    Attempt a = TryCreate(path_, created);
    // A flag a killed run of ours left would keep the mailer (and us) away for good.
    if (a == Attempt::kBusy && RemoveFlagLeftByADeadRun(path_)) a = TryCreate(path_, created);
    if (a == Attempt::kTaken) {
      path_ = std::move(created);
      held_ = true;
      return;
    }
    // Only a flag held by someone else is worth waiting for.
    if (a == Attempt::kFailed) return;
  }
}

BusyFlag::~BusyFlag() {
  if (held_) RemoveFile(path_);
}

void BusyFlags::Release() {
  keeping_ = false;
  flags_.clear();
}

bool BusyFlags::Hold(const std::string& key, const std::string& path, const BusyWait& wait) {
  if (Holds(key)) return true;
  auto flag = std::make_unique<BusyFlag>(path, wait);
  if (!flag->held()) return false;
  flags_.emplace(key, std::move(flag));
  return true;
}

}  // namespace ktb
