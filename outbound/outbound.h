// Handing files and file requests to the node's mailer: a BinkleyTerm-style outbound (flow
// and request files) or a D'Bridge queue. Each object is made for one hand-over and dropped
// afterwards; only what the run's FlowFileCache keeps outlives it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "config/address.h"
#include "outbound/flow_cache.h"

namespace ktb {

class BusyFlags;

// How long to wait for the mailer's busy flag on a node before giving up.
struct BusyWait {
  int attempts = 10;
  std::chrono::milliseconds delay{1000};
  // Called between attempts; empty means a plain sleep for delay. Tests put their own here.
  std::function<void(std::chrono::milliseconds)> pause;
};

class Outbound {
 public:
  // path: the outbound (BinkleyTerm) or queue (D'Bridge) directory; a final separator is
  // dropped. own: the main address.
  Outbound(std::string_view path, const address& own);
  virtual ~Outbound() = default;
  Outbound(const Outbound&) = delete;
  Outbound& operator=(const Outbound&) = delete;

  // The file is already queued for the destination with the flavour the flags give.
  virtual bool IsQueued(const address& dest, std::string_view file, uint16_t attributes,
                        uint16_t extFlags);
  // Adds an attach, or a request when the attributes ask for one (see IsFileRequest).
  virtual bool Queue(const address& dest, std::string_view file, uint16_t attributes,
                     uint16_t extFlags);
  // Kilobytes of all files queued for the destination; summed in 64 bits so that files
  // past 32 MB cannot wrap the count.
  virtual int64_t QueuedKilobytes(const address& dest);

  const std::string& path() const { return path_; }
  const address& own() const { return own_; }

 protected:
  std::string path_;
  address own_;
};

// BinkleyTerm-style outbound as the Linux mailers (binkd and others) read it: lower-case
// names, the zone directory "<outbound>.%03x" for other zones, "%04x%04x.pnt" point
// directories, flow lines with the file's real path.
class BinkleyOutbound : public Outbound {
 public:
  // cache: what the flow files list, kept by the run between hand-overs; flags: the
  // busy flags the run keeps (either may be null).
  BinkleyOutbound(std::string_view path, const address& own, BusyWait wait = {},
                  FlowFileCache* cache = nullptr, BusyFlags* flags = nullptr);

  bool IsQueued(const address& dest, std::string_view file, uint16_t attributes,
                uint16_t extFlags) override;
  bool Queue(const address& dest, std::string_view file, uint16_t attributes,
             uint16_t extFlags) override;
  int64_t QueuedKilobytes(const address& dest) override;

 private:
  bool Lists(const std::string& listPath, std::string_view file);
  bool Append(const std::string& listPath, std::string_view line);

  BusyWait wait_;
  FlowFileCache* cache_;
  BusyFlags* flags_;
};

// D'Bridge queue files "Q-zzznnn.ooo" and "Q-POINT.ppp"; only points of the main address
// can be queued.
class DBridgeOutbound : public Outbound {
 public:
  DBridgeOutbound(std::string_view path, const address& own);

  bool IsQueued(const address& dest, std::string_view file, uint16_t attributes,
                uint16_t extFlags) override;
  bool Queue(const address& dest, std::string_view file, uint16_t attributes,
             uint16_t extFlags) override;
  int64_t QueuedKilobytes(const address& dest) override;

 private:
  bool RefusesPoint(const address& dest) const;
  std::string QueueFilePath(const address& dest) const;
};

// A request rather than an attach: FRQ set and FIL clear (an attach wins when a caller
// sets both, so the duplicate test and the queue always agree).
bool IsFileRequest(uint16_t attributes);

// Bytes below 32 and 127. A name holding one would add forged lines to a flow or queue
// file (a line feed is legal in a Linux name), so such names are never queued.
bool HasControlCharacter(std::string_view text);

}  // namespace ktb
