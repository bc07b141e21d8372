// AttachOrRequest: the one way files and file requests reach the mailer. Straight into a
// BinkleyTerm-style outbound or a D'Bridge queue, or, with neither, as a netmail message
// with the file-attach or file-request attribute.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "config/address.h"
#include "outbound/run_mail.h"

namespace ktb {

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
// main address's), through the run's mail objects: the outbound or queue it names, or a
// message appended to its netmail base (noted in its attach list). attributes carry FIL for an attach or FRQ for a request (FIL wins) and
// the flavour bits; extFlags the extended flavour and kill/truncate bits. origin is the
// sending address text; empty means the main address.
AttachResult AttachOrRequest(RunMail& mail, std::string_view destination,
                             std::string_view toName, std::string_view fileName,
                             uint16_t attributes, uint16_t extFlags,
                             std::string_view origin = {});

}  // namespace ktb
