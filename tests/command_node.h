// A node for end-to-end tests of the netmail robot: a scratch node directory imported
// from configuration-script lines, command messages written byte by byte into its *.MSG
// netmail directory, and the messages ktb wrote read back the same way.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/ktb_process.h"
#include "tests/support/stored_msg.h"

namespace ktb::e2e {

class CommandNode {
 public:
  using Lines = std::vector<std::string>;

  // Imports the script lines (after the settings every test node starts from).
  void Import(const Lines& script) {
    const KtbResult r = ImportNode(s, script);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
  }

  // A command message from the sender at the address (net 332) to the node.
  void Command(int number, const std::string& from, int node, const std::string& subject, const Lines& lines,
               uint16_t attributes = 0, const std::string& to = "KTB", int point = 0) const {
    testing::StoredMsg m = testing::NetmailToNode(from, to, subject, 332, static_cast<uint16_t>(node));
    m.attributes = attributes;
    if (point) m.text += "\x01" "FMPT " + std::to_string(point) + "\r";
    m.text += "\x01MSGID: 2:332/" + std::to_string(node) + " 0000abc" + std::to_string(number) + "\r";
    for (const std::string& l : lines) m.text += l + "\r";
    testing::WriteMsg(s / "netmail", number, m);
  }

  KtbResult Run(const std::vector<std::string>& env = {}) const { return RunKtb(s, {}, env); }
  std::map<int, testing::StoredMsg> Messages() const { return testing::ReadMsgDir(s / "netmail"); }
  // The messages the robot wrote (from KTB), in number order.
  std::vector<testing::StoredMsg> Written() const {
    std::vector<testing::StoredMsg> out;
    for (const auto& [n, m] : Messages())
      if (m.from == "KTB") out.push_back(m);
    return out;
  }
  std::string Log() const { return e2e::Log(s); }
  bool LogHas(const std::string& line) const { return e2e::LogHas(s, line); }
  std::string General() const { return ReadRaw(s / "GENERAL.KTB"); }

  Scratch s;
};

}  // namespace ktb::e2e
