// A ktb node with its binkd mailer for the end-to-end tests of the file echo, and the
// helpers that read what the nodes wrote.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/ktb_process.h"
#include "tests/support/binkd_nodes.h"
#include "tests/support/scratch.h"

namespace ktb::e2e {

using EchoLines = std::vector<std::string>;

inline std::string Crc32Hex(const std::string& bytes) {
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  char text[16];
  std::snprintf(text, sizeof text, "%lX", crc);
  return text;
}

// The lines of a DOS text; every line must end in CR LF.
inline EchoLines DosLines(const std::string& text) {
  EchoLines out;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      out.push_back("<no CR LF>" + text.substr(at));
      break;
    }
    out.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

inline EchoLines Starting(const EchoLines& lines, const std::string& prefix) {
  EchoLines out;
  for (const std::string& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// The single file in the directory whose name ends in the suffix ("" when not exactly one).
inline std::string OnlyFile(const std::string& dir, const std::string& suffix) {
  std::string found;
  int count = 0;
  for (const std::string& name : testing::Entries(dir)) {
    if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      found = dir + "/" + name;
      ++count;
    }
  }
  return count == 1 ? found : std::string();
}

// One ktb node with its mailer: the ktb node directory, and binkd's directory inside it.
struct EchoPeer {
  Scratch s;
  testing::BinkdNode binkd;

  EchoPeer(const std::string& address, int port) : binkd{s.node() + "/binkd", address, port} {}

  // The settings every node of the test has, then the node's own lines.
  void Import(const EchoLines& own) const {
    for (const char* d : {"out", "bad", "rel", "areas/x"}) s.MakeDir(d);
    EchoLines script = {"Address " + binkd.address, "FileRoute Y", "FilesIn binkd/inbound",
                        "FilesOut out", "FilesBad bad", "FilesRel rel", "Binkley binkd/outbound",
                        "CheckCRC Y", "UseLDesc Y", "TimeZone UTC", "LogLevel V"};
    script.insert(script.end(), own.begin(), own.end());
    const KtbResult r = ImportNode(s, script);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  }
  KtbResult Run(const std::vector<std::string>& args = {}) const { return RunKtb(s, args); }
};

// Runs the body of a two-node test inside a network namespace of its own: outside, the
// test program runs itself again with only this test (testName) and insideVariable set;
// inside, the body runs with loopback as the only interface. Skipped when the tools or
// namespaces are missing.
inline void RunInOwnNetworkNamespace(const char* insideVariable, const char* testName,
                                     const std::function<void()>& body) {
  if (std::getenv(insideVariable) != nullptr) {
    testing::ScratchDir scratch;
    ASSERT_EQ(testing::UpLoopbackOnly(scratch.path()), "");
    body();
    return;
  }
  testing::ScratchDir scratch;
  const testing::NamespaceRun run =
      testing::RunSelfInNetworkNamespace(insideVariable, testName, scratch.path(), std::chrono::seconds(240));
  if (!run.skipped.empty()) GTEST_SKIP() << "peer test skipped: " << run.skipped;
  ASSERT_TRUE(run.exitCode.has_value()) << "timed out:\n" << run.output;
  EXPECT_EQ(*run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

// One binkd session: the receiver listens, the sender polls it once and sends what its
// outbound holds.
inline void PollThroughBinkd(const std::string& binkd, const testing::BinkdNode& sender,
                             const testing::BinkdNode& receiver) {
  testing::Child server({binkd, "-s", receiver.Config()}, receiver.Console());
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(testing::WaitForText(receiver.Console(), "listen on 127.0.0.1:" + std::to_string(receiver.port),
                                   std::chrono::seconds(15)))
      << testing::BinkdDiagnostics(sender, receiver);
  EXPECT_EQ(testing::RunCommand({binkd, "-p", sender.Config()}, sender.Console(), std::chrono::seconds(60)), 0)
      << testing::BinkdDiagnostics(sender, receiver);
  server.Stop();
}

}  // namespace ktb::e2e
