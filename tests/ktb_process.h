// Running the built ktb as a process on a scratch node directory, for end-to-end tests.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/scratch.h"

namespace ktb::e2e {

using testing::ReadRaw;
using testing::WriteRaw;

// A fresh directory tree under the system's temporary directory: node/ is the node
// directory, the rest holds the captured output. Removed at the end.
class Scratch {
 public:
  Scratch() { dir_.MakeDir("node"); }
  const std::string& root() const { return dir_.path(); }
  std::string node() const { return root() + "/node"; }
  std::string operator/(const std::string& name) const { return node() + "/" + name; }
  // A directory below the node directory, with its parents; returns its path.
  std::string MakeDir(const std::string& name) const { return dir_.MakeDir("node/" + name); }

 private:
  testing::ScratchDir dir_;
};

// In a forked child: the environment a ktb under test starts from, without KTB_HOME and
// without test seams, whatever the test program was started with.
inline void ClearKtbEnvironment() {
  unsetenv("KTB_HOME");
  unsetenv("KTB_TEST_SEAM");
}

struct KtbResult {
  int exitCode = -1;  // -1: did not exit normally
  std::string out;
  std::string err;
};

// A ktb started in the background; Wait collects its result.
class KtbProcess {
 public:
  // env: "NAME=VALUE" entries added to a cleaned environment (no KTB_HOME, no seams).
  // program: the ktb with the test hooks unless another one is named.
  KtbProcess(const std::string& cwd, const std::vector<std::string>& args,
             const std::vector<std::string>& env, const std::string& outputDir,
             const std::string& program = KTB_BINARY)
      : outPath_(outputDir + "/out." + std::to_string(++Counter())),
        errPath_(outputDir + "/err." + std::to_string(Counter())) {
    pid_ = fork();
    if (pid_ != 0) return;
    int out = open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || chdir(cwd.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    ClearKtbEnvironment();
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    std::string name = program;
    argv.push_back(name.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(name.c_str(), argv.data());
    _exit(127);
  }

  KtbResult Wait() {
    KtbResult r;
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status))
      r.exitCode = WEXITSTATUS(status);
    pid_ = -1;
    r.out = ReadRaw(outPath_);
    r.err = ReadRaw(errPath_);
    return r;
  }

 private:
  static int& Counter() {
    static int n = 0;
    return n;
  }
  pid_t pid_ = -1;
  std::string outPath_, errPath_;
};

// Runs ktb in the node directory of the scratch tree and waits for it.
inline KtbResult RunKtb(const Scratch& s, const std::vector<std::string>& args,
                        const std::vector<std::string>& env = {}) {
  return KtbProcess(s.node(), args, env, s.root()).Wait();
}

// Imports a node on the scratch tree: the settings every test node starts from (main
// address, sysop, owner, and the *.MSG netmail directory, made here), then the test's own
// lines, written as the DOS text node.cfg and read by ktb IMPORT.
inline KtbResult ImportNode(const Scratch& s, const std::vector<std::string>& settings) {
  s.MakeDir("netmail");
  std::vector<std::string> script = {"Address 2:332/100", "Sysop Test Sysop", "Owner TestNode",
                                     "MailPath netmail"};
  script.insert(script.end(), settings.begin(), settings.end());
  WriteRaw(s / "node.cfg", testing::Dos(script));
  return RunKtb(s, {"IMPORT", "node.cfg"});
}

// The node's log, and whether it has a line with this text after the time stamp.
inline std::string Log(const Scratch& s) { return ReadRaw(s / "KTB.LOG"); }
// Waits up to ten seconds for the log to hold the text; whether it does.
inline bool WaitForLog(const Scratch& s, const std::string& text) {
  for (int i = 0; i < 100 && Log(s).find(text) == std::string::npos; ++i) usleep(100 * 1000);
  return Log(s).find(text) != std::string::npos;
}
inline bool LogHas(const Scratch& s, const std::string& text) {
  return Log(s).find("  " + text + "\n") != std::string::npos;
}

}  // namespace ktb::e2e
