// AttachOrRequest: the one way files and file requests reach the mailer. Straight into a
// BinkleyTerm-style outbound or a D'Bridge queue, or, with neither, as a netmail message
// with the file-attach or file-request attribute.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/address.h"
#include "config/address_list.h"
#include "outbound/outbound.h"

namespace ktb {

class MessageBase;

// Outbound kinds as start-up decides them.
constexpr char kOutboundBinkley = 'B';
constexpr char kOutboundDBridge = 'D';
constexpr char kOutboundNone = 'N';

// What the run decided at start-up and what it lends to every hand-over.
struct AttachSetup {
  char outboundKind = kOutboundNone;
  std::string outboundPath;
  address own;                      // the main address
  AttachList* attaches = nullptr;   // the run's list of files attached by message
  MessageBase* netmail = nullptr;   // the netmail base
  bool* wroteNetmail = nullptr;     // set when a message was appended
  BusyWait busyWait;                // for the mailer's busy flag on a node
};

enum class AttachResult {
  kQueued,          // written into the outbound or queue
  kMessageWritten,  // a file-attach or file-request message was appended
  kMissingFile,     // the file to attach does not exist
  kDuplicate,       // the file is already on its way to that node
  kQueueFailed,     // the outbound or queue could not be written
  kMessageFailed,   // the message could not be appended
  kRefused,         // a name that no queue line or message subject can carry
};

// Hands one file to the mailer for the destination (address text, zone defaulting to the
// main address's). attributes carry FIL for an attach or FRQ for a request (FIL wins) and
// the flavour bits; extFlags the extended flavour and kill/truncate bits. origin is the
// sending address text; empty means the main address.
AttachResult AttachOrRequest(const AttachSetup& setup, std::string_view destination,
                             std::string_view toName, std::string_view fileName,
                             uint16_t attributes, uint16_t extFlags,
                             std::string_view origin = {});

}  // namespace ktb
