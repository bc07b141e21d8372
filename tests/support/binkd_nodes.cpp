/*
 * Runs helper processes and binkd peers for the real-peer tests: it finds programs, spawns
 * children into their own process group with stdout and stderr appended to a file, waits on them
 * with a deadline and kills the whole group when time runs out. RunCommand is a Child that is
 * waited on and then destroyed. RunSelfInNetworkNamespace chains FindProgram, a probe of unshare
 * variants, /proc/self/exe and a Child that carries the marker variable. UpLoopbackOnly is meant
 * for that inner run. Helpers pass results through fixed files in the scratch directory
 * (probe.txt, links.txt, ip.txt, inside.txt), so concurrent callers must not share one scratch
 * directory.
 */
#include "tests/support/binkd_nodes.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/scratch.h"

// posix_spawn takes an explicit environment, so the inherited one is read from here.
extern char** environ;

namespace ktb::testing {

std::optional<std::string> FindProgram(const std::string& name) {
  std::string dirs = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The fallback directories come after PATH, so a program found on PATH wins.
  dirs += ":/usr/sbin:/sbin:/usr/bin:/bin";
  size_t at = 0;
  // Using <= lets the last segment, which has no trailing ':', still be checked.
  while (at <= dirs.size()) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(at, end - at) + "/" + name;
    // end > at skips empty segments such as the one in "a::b", which would otherwise test "/name".
    if (end > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return std::nullopt;
}

Child::Child(const std::vector<std::string>& argv, const std::string& output,
             const std::vector<std::string>& extraEnv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The extra entries are placed before the inherited ones in the child's environment.
  std::vector<std::string> envText(extraEnv);
  for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
  std::vector<char*> env;
  // These pointers point into envText, which is not resized afterwards, so they stay valid through
  // the spawn.
  for (std::string& e : envText) env.push_back(e.data());
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Stdout is opened in append mode and stderr is duplicated onto it, so both streams add to the
  // same file across runs.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Process group 0 makes the child leader of a new group whose id is its pid, so kill(-pid_) also
  // reaches everything it forks.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  // posix_spawn does not search PATH, so argv[0] must be a full path. On failure pid_ stays -1 and
  // started() is false.
  if (posix_spawn(&pid_, args[0], &actions, &attr, args.data(), env.data()) != 0) pid_ = -1;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
}

std::optional<int> Child::Wait(std::chrono::seconds limit) {
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      // A death by signal maps to 128 plus the signal, as shells report it; SIGKILL gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // A negative result means there is no such child to wait for, so the loop stops instead of
    // polling until the deadline.
    if (r < 0 || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  Kill(SIGKILL);
  return std::nullopt;
}

void Child::Stop() {
  if (pid_ <= 0) return;
  ::kill(-pid_, SIGTERM);
  // The group gets SIGTERM and up to ten seconds to end before SIGKILL.
  if (!Wait(std::chrono::seconds(10))) Kill(SIGKILL);
}

void Child::Kill(int sig) {
  if (pid_ <= 0) return;
  ::kill(-pid_, sig);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

int RunCommand(const std::vector<std::string>& argv, const std::string& output,
               std::chrono::seconds limit) {
  Child c(argv, output);
  if (!c.started()) return -1;
  std::optional<int> code = c.Wait(limit);
  // Both a failed start and a timeout come back as -1.
  return code ? *code : -1;
}

bool WaitForText(const std::string& file, const std::string& text, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ReadRaw(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void WriteBinkdConfig(const BinkdNode& self, const BinkdNode& peer) {
  std::filesystem::create_directories(self.Outbound());
  std::filesystem::create_directories(self.Inbound());
  WriteRaw(self.Config(),
           "domain fidonet " + self.Outbound() + " 2\n"
           "address " + self.address + "@fidonet\n"
           "sysname \"KTB test " + self.address + "\"\n"
           "sysop \"Sysop\"\n"
           "location \"Loopback\"\n"
           "nodeinfo 115200,TCP,BINKP\n"
           "listen 127.0.0.1:" + std::to_string(self.port) + "\n"
           "inbound " + self.Inbound() + "\n"
           "inbound-nonsecure " + self.Inbound() + "\n"
           "log " + self.dir + "/binkd.log\n"
           "loglevel 6\n"
           "conlog 6\n"
           "pid-file " + self.dir + "/binkd.pid\n"
           "node " + peer.address + "@fidonet 127.0.0.1:" + std::to_string(peer.port) + " -\n");
}

std::string BinkdDiagnostics(const BinkdNode& a, const BinkdNode& b) {
  return "\n--- " + a.address + " console:\n" + ReadRaw(a.Console()) + "\n--- " + b.address +
         " console:\n" + ReadRaw(b.Console());
}

namespace {

// Every interface of this network namespace, by name.
std::string Interfaces(const std::string& ip, const std::string& scratch) {
  const std::string out = scratch + "/links.txt";
  // On failure "?" is returned, so the loopback-only check fails.
  if (RunCommand({ip, "-o", "link", "show"}, out) != 0) return "?";
  std::string names;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) {
    // For a line like "2: eth0@if5: <...>", the name is the text between the first ": " and the
    // next ':', giving "eth0@if5".
    const size_t a = line.find(": ");
    const size_t b = line.find(':', a + 2);
    if (a != std::string::npos && b != std::string::npos) names += line.substr(a + 2, b - a - 2) + " ";
  }
  return names;
}

// As root a network namespace alone will do; otherwise it needs a user namespace too.
std::optional<std::vector<std::string>> NamespaceCommand(const std::string& unshare,
                                                         const std::string& scratch) {
  std::vector<std::vector<std::string>> tries;
  // As root, the plain network namespace is tried first. The user-namespace form is always tried
  // last.
  if (::geteuid() == 0) tries.push_back({unshare, "-n"});
  tries.push_back({unshare, "-r", "-n"});
  for (std::vector<std::string> cmd : tries) {
    std::vector<std::string> probe = cmd;
    // Each try runs "true" inside. probe.txt is overwritten each time, so it keeps the last
    // failure for the skip message.
    probe.insert(probe.end(), {"--", "true"});
    if (RunCommand(probe, scratch + "/probe.txt") == 0) return cmd;
  }
  return std::nullopt;
}

}  // namespace

std::string UpLoopbackOnly(const std::string& scratch) {
  const std::optional<std::string> ip = FindProgram("ip");
  if (!ip) return "no ip program";
  if (RunCommand({*ip, "link", "set", "lo", "up"}, scratch + "/ip.txt") != 0)
    return "ip link set lo up failed: " + ReadRaw(scratch + "/ip.txt");
  const std::string names = Interfaces(*ip, scratch);
  // Names are joined with a trailing space, so exactly "lo " means loopback is the only interface.
  if (names != "lo ") return "interfaces other than loopback: " + names;
  return {};
}

NamespaceRun RunSelfInNetworkNamespace(const std::string& insideVariable, const std::string& testName,
                                       const std::string& scratch, std::chrono::seconds limit) {
  NamespaceRun run;
  const std::optional<std::string> binkd = FindProgram("binkd");
  const std::optional<std::string> unshare = FindProgram("unshare");
  const std::optional<std::string> ip = FindProgram("ip");
  if (!binkd || !unshare || !ip) {
    run.skipped = "needs binkd, unshare and ip (Debian packages binkd, util-linux, iproute2; "
                  "scripts/setup.sh installs them)";
    return run;
  }
  const std::optional<std::vector<std::string>> ns = NamespaceCommand(*unshare, scratch);
  if (!ns) {
    run.skipped = "network namespaces are not available here (unshare -n and unshare -r -n both failed: " +
                  ReadRaw(scratch + "/probe.txt") + ")";
    return run;
  }
  char self[4096];
  // readlink does not add a terminator; leaving one byte free makes room for the one written
  // below.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    run.exitCode = -1;
    run.output = "cannot find this test program";
    return run;
  }
  self[n] = '\0';
  std::vector<std::string> cmd = *ns;
  // The filter makes the inner run execute only the named test, and the variable tells that run it
  // is inside the namespace.
  cmd.insert(cmd.end(), {"--", self, "--gtest_filter=" + testName, "--gtest_color=no"});
  const std::string output = scratch + "/inside.txt";
  Child inside(cmd, output, {insideVariable + "=1"});
  if (!inside.started()) {
    run.exitCode = -1;
    run.output = "could not start " + cmd.front();
    return run;
  }
  // std::nullopt means it timed out and the inner group was killed.
  run.exitCode = inside.Wait(limit);
  run.output = ReadRaw(output);
  return run;
}

}  // namespace ktb::testing
