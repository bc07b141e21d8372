// SendMsg: a netmail written by the sysop through the robot, "SendMsg toname,toadd,subj,
// attrib" with the message text as the data block.
#include <string>
#include <string_view>
#include <vector>

#include "config/address.h"
#include "config/datestamp.h"
#include "config/script.h"
#include "config/text.h"
#include "msgbase/attributes.h"
#include "msgbase/message.h"
#include "msgbase/message_base.h"
#include "netmail/command_bodies.h"
#include "platform/ascii.h"

namespace ktb {

namespace {

// Room beside the text for the kludge lines and the tear line the base adds.
constexpr uint32_t kKludgeRoom = 1000;

struct Posting {
  std::string to;
  std::string destination;
  std::string subject;
  std::string letters;
};

// The four comma fields, each without the blanks around it.
bool ParsePosting(std::string_view argumentText, Posting& p) {
  std::vector<std::string> fields;
  const std::string_view text = TrimSpace(argumentText);
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    fields.emplace_back(TrimSpace(text.substr(start, comma == std::string_view::npos ? comma : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (fields.size() != 4) return false;
  p = {fields[0], fields[1], fields[2], fields[3]};
  return true;
}

void ApplyLetters(std::string_view letters, Message& m) {
  m.attributes = kMsgLocal;
  m.extFlags = 0;
  for (char c : ToUpperAscii(letters)) {
    switch (c) {
      case 'P': m.attributes |= kMsgPrivate; break;
      case 'C': m.attributes |= kMsgCrash; break;
      case 'K': m.attributes |= kMsgKillSent; break;
      case 'H': m.attributes |= kMsgHold; break;
      case 'X': m.extFlags |= kExtXma; break;
      case 'I': m.extFlags |= kExtImmediate; break;
      case 'D': m.extFlags |= kExtDirect; break;
      default: break;
    }
  }
}

// Posts the message from the user to the addressee; the line to answer with.
std::string_view PostNetmail(CommandContext& ctx, const Posting& p, const std::string& text) {
  RunMail& mail = ctx.run.mail;
  Message m(static_cast<uint32_t>(text.size()) + kKludgeRoom);
  if (!ParseAddressWithZone(m.dest, p.destination, ctx.run.settings.defaultZone)) return " Invalid address !";
  SetField(m.from, ctx.user.name, kFromSize);
  SetField(m.to, p.to, kToSize);
  SetField(m.subject, p.subject, kSubjectSize);
  m.date = DateStampNow();
  m.orig = mail.mainAddress;
  ApplyLetters(p.letters, m);
  m.text = text;
  SetField(m.tearLine, "KTB V" + std::string(kVersionText), kTearLineSize);
  MessageIdAssign(m.msgId, mail.mainAddress);
  if (!mail.netmail.AppendMessage(m)) return " Can't write message !";
  mail.messageWritten = true;
  return "OK";
}

}  // namespace

namespace cmd {

bool SendMsg(CommandContext& ctx) {
  Posting p;
  if (!ParsePosting(ctx.argumentText, p)) return ctx.Say(" Syntax error, use: SendMsg toname,toadd,subj,attrib");
  return ctx.Say(PostNetmail(ctx, p, ctx.dataBlock));
}

}  // namespace cmd

}  // namespace ktb
