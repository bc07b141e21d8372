// Command messages through the interpreter: the text of one netmail from a listed user (or
// a KINDLY sender) executed on a scratch node with a file area, a macro and a text; every
// answer goes into the node's *.MSG netmail. Input: byte 0 chooses the sender, the rest is
// the message text (lines ended by CR or LF).
//
// The sender is never a sysop, and the shell is /bin/false: no input can run a command.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/users.h"
#include "fuzz/fuzz_support.h"
#include "log/log.h"
#include "msgbase/kludges.h"
#include "netmail/interpreter.h"
#include "netmail/tests/robot_node.h"

using namespace ktb::testing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const bool safeShell = [] {
    ::setenv("COMSPEC", "/bin/false", 1);
    ::setenv("PATH", "/nonexistent", 1);
    return true;
  }();
  (void)safeShell;
  ktb::fuzz::QuietLog();

  RobotNode node;
  node.Areas({AreaBytes("FILES", node / "files", "Area FILES", 0, 'N'),
              AreaBytes("UPLOAD", node / "upload", "Uploads", 50, 'N')});
  node.Macros({MacroBytes("COPY", "A macro", 0, 'N')});
  node.Users({Ann()});
  PutFilesArea(node);
  node.MakeDir("upload");
  ktb::NetmailRun& run = node.Open();
  ktb::SetLogPath("");  // the node logs into a file of its own: not needed here

  ktb::UserRecord user = MakeUser("Ann Example", "2:332/200", data[0] & 1 ? 'P' : 'N',
                                  static_cast<uint8_t>(data[0] & 0xFE), 100, 3);
  user.password = "SECRET";
  ktb::Message& m = run.mail.work;
  m.Clear();
  m.from = "Ann Example";
  m.to = "KTB";
  ktb::ParseAddress(m.orig, "2:332/200");
  ktb::ParseAddress(m.dest, "2:332/100");
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    ktb::AddLine(m, text.substr(start, end - start));
    start = end + 1;
  }
  ktb::ExecuteMessage(run, user);
  return 0;
}
