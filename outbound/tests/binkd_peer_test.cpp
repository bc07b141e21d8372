// binkd, a real Linux mailer, sends what AttachOrRequest queued. The test runs two binkd
// instances on 127.0.0.1 inside a network namespace of its own (the test program runs
// itself again under `unshare -n`), so nothing but loopback can ever be reached.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "outbound/attach.h"
#include "outbound/busy_flag.h"
#include "outbound/tests/outbound_fixture.h"
#include "log/log.h"

extern char** environ;

namespace ktb {
namespace {

using namespace testing;

constexpr const char* kInsideVariable = "KTB_BINKD_PEER_NETNS";
constexpr const char* kTestFilter = "--gtest_filter=BinkdPeer.SendsACrashAttachAndKillsTheFile";

// ---- processes -----------------------------------------------------------------------

std::optional<std::string> FindProgram(const std::string& name) {
  std::string dirs = std::getenv("PATH") ? std::getenv("PATH") : "";
  dirs += ":/usr/sbin:/sbin:/usr/bin:/bin";
  size_t at = 0;
  while (at <= dirs.size()) {
    size_t end = dirs.find(':', at);
    if (end == std::string::npos) end = dirs.size();
    const std::string candidate = dirs.substr(at, end - at) + "/" + name;
    if (end > at && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    at = end + 1;
  }
  return std::nullopt;
}

// A child in a process group of its own, so that what it forks can be stopped with it.
class Child {
 public:
  // Output (stdout and stderr) goes to the file; extraEnv entries are "NAME=value".
  Child(const std::vector<std::string>& argv, const std::string& output,
        const std::vector<std::string>& extraEnv = {}) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envText(extraEnv);
    for (char** e = environ; *e != nullptr; ++e) envText.emplace_back(*e);
    std::vector<char*> env;
    for (std::string& e : envText) env.push_back(e.data());
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    if (posix_spawn(&pid_, args[0], &actions, &attr, args.data(), env.data()) != 0) pid_ = -1;
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }

  // The exit code, or std::nullopt when it had not ended in time (it is then killed).
  std::optional<int> Wait(std::chrono::seconds limit) {
    if (pid_ <= 0) return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int status = 0;
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (r < 0 || std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Kill(SIGKILL);
    return std::nullopt;
  }

  // Asks the group to end, then makes sure it has.
  void Stop() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    if (!Wait(std::chrono::seconds(10))) Kill(SIGKILL);
  }

 private:
  void Kill(int sig) {
    if (pid_ <= 0) return;
    ::kill(-pid_, sig);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  pid_t pid_ = -1;
};

// Runs a command to its end; its exit code, or -1 when it could not run or took too long.
int Run(const std::vector<std::string>& argv, const std::string& output,
        std::chrono::seconds limit = std::chrono::seconds(30)) {
  Child c(argv, output);
  if (!c.started()) return -1;
  std::optional<int> code = c.Wait(limit);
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

// ---- the two nodes ---------------------------------------------------------------------

struct Node {
  std::string dir;
  std::string address;  // without domain
  int port;
  std::string Config() const { return dir + "/binkd.cfg"; }
  std::string Outbound() const { return dir + "/outbound"; }
  std::string Inbound() const { return dir + "/inbound"; }
  std::string Console() const { return dir + "/console.txt"; }
};

// A minimal configuration: one domain whose outbound is ours, listening on loopback only,
// the other node reachable on loopback only.
void WriteConfig(const Node& self, const Node& peer) {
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

// Every interface of this network namespace, by name.
std::string Interfaces(const std::string& ip, const std::string& scratch) {
  const std::string out = scratch + "/links.txt";
  if (Run({ip, "-o", "link", "show"}, out) != 0) return "?";
  std::string names;
  std::ifstream in(out);
  for (std::string line; std::getline(in, line);) {
    const size_t a = line.find(": ");
    const size_t b = line.find(':', a + 2);
    if (a != std::string::npos && b != std::string::npos) names += line.substr(a + 2, b - a - 2) + " ";
  }
  return names;
}

std::string Diagnostics(const Node& a, const Node& b) {
  return "\n--- A console:\n" + ReadRaw(a.Console()) + "\n--- B console:\n" + ReadRaw(b.Console());
}

// Inside the namespace: bring up loopback, queue the file with AttachOrRequest, let binkd
// carry it from A to B.
void RunInsideNamespace() {
  const std::optional<std::string> ip = FindProgram("ip");
  const std::optional<std::string> binkd = FindProgram("binkd");
  ASSERT_TRUE(ip && binkd);
  ScratchDir scratch;
  ASSERT_EQ(Run({*ip, "link", "set", "lo", "up"}, scratch / "ip.txt"), 0) << ReadRaw(scratch / "ip.txt");
  // Loopback must be all there is: nothing else may ever be reached from here.
  ASSERT_EQ(Interfaces(*ip, scratch.path()), "lo ");

  const Node a{scratch / "a", "2:5020/1", 24554};
  const Node b{scratch / "b", "2:5020/2", 24555};
  WriteConfig(a, b);
  WriteConfig(b, a);
  const std::string file = scratch / "a/files/Report.Zip";
  const std::string content = "KTB to binkd over loopback\r\n" + std::string(70000, 'k');
  WriteRaw(file, content);

  SetLogPath(scratch / "KTB.LOG");
  RunMail mail;
  mail.outboundKind = kOutboundBinkley;
  mail.outboundPath = a.Outbound();
  ParseAddress(mail.mainAddress, a.address);
  ASSERT_EQ(AttachOrRequest(mail, b.address, "Sysop", file, FIL | CRA, KFS), AttachResult::kQueued)
      << ReadRaw(scratch / "KTB.LOG");
  SetLogPath("");
  // 2:5020/2 is net 0x139c, node 0x0002; the flow line deletes the file once sent.
  const std::string flow = a.Outbound() + "/139c0002.clo";
  ASSERT_EQ(ReadRaw(flow), "^" + file + "\r\n");

  Child server({*binkd, "-s", b.Config()}, b.Console());
  ASSERT_TRUE(server.started());
  ASSERT_TRUE(WaitForText(b.Console(), "listen on 127.0.0.1:24555", std::chrono::seconds(15)))
      << Diagnostics(a, b);

  {
    // While we hold the node's busy flag, binkd leaves the node alone.
    BusyFlag held(a.Outbound() + "/139c0002.bsy", BusyWait{});
    ASSERT_TRUE(held.held());
    EXPECT_EQ(Run({*binkd, "-p", a.Config()}, a.Console(), std::chrono::seconds(60)), 0)
        << Diagnostics(a, b);
    EXPECT_EQ(ReadRaw(flow), "^" + file + "\r\n");
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(b.Inbound() + "/Report.Zip"));
  }

  // Poll once: binkd finds the crash flow file, calls B, sends, and quits.
  EXPECT_EQ(Run({*binkd, "-p", a.Config()}, a.Console(), std::chrono::seconds(60)), 0)
      << Diagnostics(a, b);
  server.Stop();

  EXPECT_EQ(ReadRaw(b.Inbound() + "/Report.Zip"), content) << Diagnostics(a, b);
  EXPECT_FALSE(std::filesystem::exists(file)) << "the \"^\" file was not deleted" << Diagnostics(a, b);
  EXPECT_FALSE(std::filesystem::exists(flow)) << Diagnostics(a, b);
  EXPECT_FALSE(std::filesystem::exists(a.Outbound() + "/139c0002.bsy"));
}

// Outside: check what the test needs, then run this test again in a new network namespace.
std::optional<std::vector<std::string>> NamespaceCommand(const std::string& unshare,
                                                         const std::string& scratch) {
  // As root a network namespace alone will do; otherwise it needs a user namespace too.
  std::vector<std::vector<std::string>> tries;
  if (::geteuid() == 0) tries.push_back({unshare, "-n"});
  tries.push_back({unshare, "-r", "-n"});
  for (std::vector<std::string> cmd : tries) {
    std::vector<std::string> probe = cmd;
    probe.insert(probe.end(), {"--", "true"});
    if (Run(probe, scratch + "/probe.txt") == 0) return cmd;
  }
  return std::nullopt;
}

TEST(BinkdPeer, SendsACrashAttachAndKillsTheFile) {
  if (std::getenv(kInsideVariable) != nullptr) {
    RunInsideNamespace();
    return;
  }
  const std::optional<std::string> binkd = FindProgram("binkd");
  const std::optional<std::string> unshare = FindProgram("unshare");
  const std::optional<std::string> ip = FindProgram("ip");
  if (!binkd || !unshare || !ip) {
    GTEST_SKIP() << "binkd peer test skipped: needs binkd, unshare and ip (Debian packages binkd, "
                    "util-linux, iproute2; scripts/setup.sh installs them)";
  }
  ScratchDir scratch;
  const std::optional<std::vector<std::string>> ns = NamespaceCommand(*unshare, scratch.path());
  if (!ns) {
    GTEST_SKIP() << "binkd peer test skipped: network namespaces are not available here "
                    "(unshare -n and unshare -r -n both failed: "
                 << ReadRaw(scratch / "probe.txt") << ")";
  }
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = '\0';
  std::vector<std::string> cmd = *ns;
  cmd.insert(cmd.end(), {"--", self, kTestFilter, "--gtest_color=no"});
  const std::string output = scratch / "inside.txt";
  Child inside(cmd, output, {std::string(kInsideVariable) + "=1"});
  ASSERT_TRUE(inside.started());
  const std::optional<int> code = inside.Wait(std::chrono::seconds(240));
  const std::string text = ReadRaw(output);
  ASSERT_TRUE(code.has_value()) << "timed out:\n" << text;
  EXPECT_EQ(*code, 0) << text;
  EXPECT_NE(text.find("[  PASSED  ] 1 test"), std::string::npos) << text;
}

}  // namespace
}  // namespace ktb
