// The BinkleyTerm-style busy flag of one node: a ".bsy" file next to the node's flow files,
// created exclusively. While a mailer holds it, it may rewrite the node's flow files, so
// nothing else touches them; while we hold it, the mailer leaves the node alone.
#pragma once

#include <string>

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

}  // namespace ktb
