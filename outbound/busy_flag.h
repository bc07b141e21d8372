// The BinkleyTerm-style busy flag of one node: a ".bsy" file next to the node's flow files,
// created exclusively. While a mailer holds it, it may rewrite the node's flow files, so
// nothing else touches them; while we hold it, the mailer leaves the node alone.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "outbound/outbound.h"

namespace ktb {

class BusyFlag {
 public:
  // Tries to create the flag, waiting between attempts as the policy says. held() tells
  // whether it was taken.
  BusyFlag(std::string path, const BusyWait& wait);
  ~BusyFlag();
  BusyFlag(const BusyFlag&) = delete;
  BusyFlag& operator=(const BusyFlag&) = delete;

  bool held() const { return held_; }

 private:
  std::string path_;
  bool held_ = false;
};

// The flags a run keeps for a while (one FileRouter pass): a node's flag is taken at the
// first hand-over to that node and held until Release, so a pass that sends many files to
// a node takes its flag once instead of once per file. The mailer leaves those nodes
// alone meanwhile, as it does while a tosser works.
class BusyFlags {
 public:
  ~BusyFlags() { Release(); }
  // From now on, flags taken through Hold stay until Release.
  void Keep() { keeping_ = true; }
  void Release();
  bool keeping() const { return keeping_; }

  // Whether the node's flag (key: the node's files without extension) is held now.
  bool Holds(const std::string& key) const { return flags_.count(key) != 0; }
  // Takes the flag at the path for the key and keeps it; false when it cannot be taken.
  bool Hold(const std::string& key, const std::string& path, const BusyWait& wait);

 private:
  bool keeping_ = false;
  std::unordered_map<std::string, std::unique_ptr<BusyFlag>> flags_;
};

// Keeps the run's flags while it lives.
class KeepBusyFlags {
 public:
  explicit KeepBusyFlags(BusyFlags& flags) : flags_(flags) { flags_.Keep(); }
  ~KeepBusyFlags() { flags_.Release(); }
  KeepBusyFlags(const KeepBusyFlags&) = delete;
  KeepBusyFlags& operator=(const KeepBusyFlags&) = delete;

 private:
  BusyFlags& flags_;
};

}  // namespace ktb
