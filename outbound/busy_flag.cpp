#include "outbound/busy_flag.h"

#include <cerrno>
#include <string>
#include <thread>
#include <utility>

#include "platform/file.h"
#include "platform/system.h"

namespace ktb {
namespace {

enum class Attempt { kTaken, kBusy, kFailed };

// Creates the flag only when no flag of that name exists in any letter case (the lookup
// finds an existing case variant, and the exclusive create then fails on it). The flag
// holds our process id, as the mailers write theirs. created is the path made.
Attempt TryCreate(const std::string& path, std::string& created) {
  File f = File::Open(path, OpenMode::kCreateNew);
  if (!f) return f.error() == EEXIST ? Attempt::kBusy : Attempt::kFailed;
  created = f.path();
  f.Write(std::to_string(ProcessId()) + "\n");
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
    const Attempt a = TryCreate(path_, created);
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
