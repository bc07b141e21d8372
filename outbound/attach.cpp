#include "outbound/attach.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "config/files.h"
#include "config/record_fields.h"
#include "config/script.h"
#include "msgbase/attributes.h"
#include "msgbase/message.h"
#include "msgbase/message_base.h"
#include "platform/ascii.h"
#include "platform/path.h"
#include "log/log.h"

namespace ktb {
namespace {

// Every attach and request message is private, killed after sending and local.
constexpr uint16_t kAttachMessageBits = kMsgPrivate | kMsgKillSent | kMsgLocal;

// The path the mailer must open: the existing file found without regard to case, made
// absolute. std::nullopt when there is no such file.
std::optional<std::string> RealPathOf(std::string_view fileName) {
  std::string found;
  if (HasWildcard(fileName) || TypeOfEntry(StripTrailingBackslash(fileName), &found) != EntryType::kFile)
    return std::nullopt;
  if (!IsAbsolutePath(found)) return JoinPath(CurrentDirectory(), found);
  return found;
}

// True when the node already has that file on its way: in the outbound or queue with the
// same flavour, or in an attach message of this run.
bool AlreadyQueued(RunMail& mail, const address& dest, const std::string& file,
                   uint16_t attributes, uint16_t extFlags) {
  if (mail.outboundKind == kOutboundBinkley &&
      BinkleyOutbound(mail.outboundPath, mail.mainAddress, mail.busyWait, &mail.flowFiles)
          .IsQueued(dest, file, attributes, extFlags))
    return true;
  if (mail.outboundKind == kOutboundDBridge &&
      DBridgeOutbound(mail.outboundPath, mail.mainAddress).IsQueued(dest, file, attributes, extFlags))
    return true;
  return AttachListContains(mail.attaches, dest, file);
}

// D'Bridge names a point's queue file by the point number alone, so only points of the
// main address go into the queue. The origin must be that same boss, too: a point of an
// AKA would be refused by the queue and never sent, so it goes by message.
bool DBridgeTakes(const RunMail& mail, const address& dest, const address& origin) {
  if (dest.point == 0) return true;
  address boss = dest;
  boss.point = 0;
  return AddressEqual(boss, origin) && AddressEqual(boss, mail.mainAddress);
}

AttachResult QueueDirect(Outbound& out, const char* failure, const address& dest,
                         const std::string& file, uint16_t attributes, uint16_t extFlags) {
  if (out.Queue(dest, file, attributes, extFlags)) return AttachResult::kQueued;
  LogLine(failure);
  return AttachResult::kQueueFailed;
}

AttachResult PostMessage(RunMail& mail, const address& dest, const address& origin,
                         std::string_view toName, const std::string& file, bool request,
                         uint16_t attributes, uint16_t extFlags) {
  // The subject names the file for the mailer's tools: cut, it would name another file.
  if (file.size() > kSubjectSize - 1) {
    LogLine(request ? "{ File name too long for a file-request message !!!"
                    : "} File name too long for a file-attach message !!!");
    return AttachResult::kRefused;
  }
  const int64_t kb = FilesKilobytes(file);
  AttachListAdd(mail.attaches, dest, file,
                static_cast<int32_t>(std::min<int64_t>(kb, std::numeric_limits<int32_t>::max())));
  Message m(kShortTextCapacity);
  SetField(m.from, "KTB", kFromSize);
  SetField(m.to, toName, kToSize);
  m.orig = origin;
  m.dest = dest;
  SetField(m.subject, file, kSubjectSize);
  m.attributes = static_cast<uint16_t>(attributes | kAttachMessageBits);
  m.extFlags = extFlags;
  SetField(m.tearLine, "KTB V" + std::string(kVersionText), kTearLineSize);
  m.date = DateStampNow();
  if (!mail.netmail.AppendMessage(m)) return AttachResult::kMessageFailed;
  mail.messageWritten = true;
  return AttachResult::kMessageWritten;
}

}  // namespace

AttachResult AttachOrRequest(RunMail& mail, std::string_view destination,
                             std::string_view toName, std::string_view fileName,
                             uint16_t attributes, uint16_t extFlags, std::string_view origin) {
  // A zone-less origin takes the main zone, or the attach message would carry no INTL.
  address from = mail.mainAddress;
  if (!origin.empty()) ParseAddressWithZone(from, origin, mail.mainAddress.zone);
  address dest;
  ParseAddressWithZone(dest, destination, mail.mainAddress.zone);

  const bool request = IsFileRequest(attributes);
  // Linux paths keep their spelling; only the name of a remote file is upper-cased.
  std::string file = request ? ToUpperAscii(fileName) : std::string(fileName);
  const std::string destText(destination);
  if (request) {
    LogLine(FormatText("{ Requesting file: %s from node %s", file.c_str(), destText.c_str()));
  } else {
    LogLine(FormatText("} Attaching file: %s to node %s", file.c_str(), destText.c_str()));
  }
  // A line feed (legal in a Linux name) would add forged lines to a flow or queue file.
  if (HasControlCharacter(fileName)) {
    LogLine(request ? "{ File name with control characters refused !!!"
                    : "} File name with control characters refused !!!");
    return AttachResult::kRefused;
  }
  if (!request) {
    std::optional<std::string> real = RealPathOf(fileName);
    if (!real) {
      LogLine("} File not exists !!!");
      return AttachResult::kMissingFile;
    }
    file = std::move(*real);
    if (AlreadyQueued(mail, dest, file, attributes, extFlags)) {
      LogLine("} File-Attach msg already present - not duplicated");
      return AttachResult::kDuplicate;
    }
  }

  if (mail.outboundKind == kOutboundBinkley) {
    LogVerbose("] Using Binkley direct mode");
    BinkleyOutbound out(mail.outboundPath, mail.mainAddress, mail.busyWait, &mail.flowFiles, &mail.busyFlags);
    return QueueDirect(out, "] ! Fast Binkley queue access ERROR !", dest, file, attributes,
                       extFlags);
  }
  if (mail.outboundKind == kOutboundDBridge && DBridgeTakes(mail, dest, from)) {
    LogVerbose("] Using D'Bridge direct mode");
    DBridgeOutbound out(mail.outboundPath, mail.mainAddress);
    return QueueDirect(out, "] ! Fast D'Bridge queue access ERROR !", dest, file, attributes,
                       extFlags);
  }
  return PostMessage(mail, dest, from, toName, file, request, attributes, extFlags);
}

}  // namespace ktb
