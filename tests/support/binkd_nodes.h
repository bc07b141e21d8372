// Two nodes that talk through binkd, a real Linux mailer, for the real-peer tests. The
// mailers listen on 127.0.0.1 inside a network namespace of the test's own: the test
// program runs itself again under `unshare -n` (with `-r` when not root), so nothing but
// loopback can ever be reached. Every wait is bounded.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace ktb::testing {

// The program found along PATH (and the sbin directories), or std::nullopt.
std::optional<std::string> FindProgram(const std::string& name);

// A child in a process group of its own, so that what it forks can be stopped with it.
class Child {
 public:
  // Output (stdout and stderr) goes to the file; extraEnv entries are "NAME=value".
  Child(const std::vector<std::string>& argv, const std::string& output,
        const std::vector<std::string>& extraEnv = {});
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  // The exit code, or std::nullopt when it had not ended in time (it is then killed).
  std::optional<int> Wait(std::chrono::seconds limit);
  // Asks the group to end, then makes sure it has.
  void Stop();

 private:
  void Kill(int sig);
  pid_t pid_ = -1;
};

// Runs a command to its end; its exit code, or -1 when it could not run or took too long.
int RunCommand(const std::vector<std::string>& argv, const std::string& output,
               std::chrono::seconds limit = std::chrono::seconds(30));

// Waits until the file holds the text.
bool WaitForText(const std::string& file, const std::string& text, std::chrono::seconds limit);

// One binkd node: its directory holds binkd.cfg, outbound/, inbound/ and the logs.
struct BinkdNode {
  std::string dir;
  std::string address;  // without domain, zone 2 (the domain's default zone)
  int port;
  std::string Config() const { return dir + "/binkd.cfg"; }
  std::string Outbound() const { return dir + "/outbound"; }
  std::string Inbound() const { return dir + "/inbound"; }
  std::string Console() const { return dir + "/console.txt"; }
};

// A minimal configuration: one domain whose outbound is the node's, listening on loopback
// only, the peer reachable on loopback only, no session password.
void WriteBinkdConfig(const BinkdNode& self, const BinkdNode& peer);

// Both nodes' binkd console output, for failure messages.
std::string BinkdDiagnostics(const BinkdNode& a, const BinkdNode& b);

// Inside the namespace: brings loopback up and checks it is the only interface there.
// "" on success, otherwise what went wrong.
std::string UpLoopbackOnly(const std::string& scratch);

// Outside: runs this test program again, with only the named test, in a new network
// namespace, with insideVariable set. The result of that run, or why it could not run.
struct NamespaceRun {
  std::string skipped;  // non-empty: the tools or namespaces are missing (the reason)
  std::optional<int> exitCode;  // std::nullopt: it timed out
  std::string output;
};
NamespaceRun RunSelfInNetworkNamespace(const std::string& insideVariable, const std::string& testName,
                                       const std::string& scratch, std::chrono::seconds limit);

}  // namespace ktb::testing
