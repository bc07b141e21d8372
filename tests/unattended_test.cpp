// ktb as a Debian program run unattended: GNU --help and --version, output a log can
// hold, a closed standard output, and the installed files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/ktb_process.h"

namespace ktb::e2e {
namespace {

namespace fs = std::filesystem;

TEST(Unattended, HelpAndVersionAnswerAsGnuProgramsDo) {
  Scratch s;
  const KtbResult version = RunKtb(s, {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "ktb (KTB) 3.10\n");
  const KtbResult help = RunKtb(s, {"--help"});
  EXPECT_EQ(help.exitCode, 0);
  for (const char* text : {"Usage: ktb [/Q]", "KTB_HOME", "IMPORT <cfgfile>", "Exit status:", "--version"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text << "\n" << help.out;
  // Neither touches the node directory.
  EXPECT_TRUE(fs::is_empty(s.node()));
  // "?" stays the utility word's usage.
  ImportNode(s, {});
  const KtbResult usage = RunKtb(s, {"?"});
  EXPECT_EQ(usage.exitCode, 0);
  EXPECT_NE(usage.out.find("Usage:\nKTB\nKTB /Q\nKTB CMDS\n"), std::string::npos) << usage.out;
}

// Off a terminal, lines that rewrite themselves with a carriage return are written once,
// in their last state: a cron or mailer log holds no carriage returns.
TEST(Unattended, OutputToAFileHoldsNoCarriageReturns) {
  Scratch s;
  std::vector<std::string> script;
  for (int i = 0; i < 30; ++i) script.push_back("Sysop Test Sysop");
  const KtbResult imported = ImportNode(s, script);
  EXPECT_EQ(imported.exitCode, 0);
  EXPECT_EQ(imported.out.find('\r'), std::string::npos) << imported.out;
  EXPECT_NE(imported.out.find("\nImporting cfg line   34\n"), std::string::npos) << imported.out;
  EXPECT_EQ(imported.out.find("Importing cfg line    1\n"), std::string::npos);  // one final line
  const KtbResult run = RunKtb(s, {"/Q"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out.find('\r'), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("LOADING...\n"), std::string::npos) << run.out;
}

// A standard output whose reader is gone (ktb | head, a mailer that closed the pipe) does
// not end the run halfway.
TEST(Unattended, AClosedStandardOutputDoesNotStopTheRun) {
  Scratch s;
  ImportNode(s, {});
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  close(pipeFds[0]);  // nobody will ever read
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    if (chdir(s.node().c_str()) != 0) _exit(127);
    ClearKtbEnvironment();
    execl(KTB_BINARY, KTB_BINARY, "/Q", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(LogHas(s, "- Done!")) << Log(s);
}

// cmake --install puts the program and its manual page under the prefix, where man finds
// and renders it.
TEST(Unattended, InstallPutsTheProgramAndItsManualPageUnderThePrefix) {
  testing::ScratchDir prefix;
  const std::string install = std::string(KTB_CMAKE_COMMAND) + " --install " + KTB_BUILD_DIR +
                              " --prefix " + prefix.path() + " > " + prefix.path() + "/install.out 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << ReadRaw(prefix / "install.out");
  const fs::path bin = fs::path(prefix.path()) / "bin/ktb";
  ASSERT_TRUE(fs::exists(bin));
  EXPECT_NE(fs::status(bin).permissions() & fs::perms::owner_exec, fs::perms::none);
  const fs::path page = fs::path(prefix.path()) / "share/man/man1/ktb.1";
  ASSERT_TRUE(fs::exists(page));
  if (std::system("command -v man > /dev/null 2>&1") != 0) GTEST_SKIP() << "man is not installed";
  const std::string render = "MANWIDTH=80 man -l " + page.string() + " > " + prefix.path() + "/ktb.txt 2>&1";
  ASSERT_EQ(std::system(render.c_str()), 0) << ReadRaw(prefix / "ktb.txt");
  const std::string text = ReadRaw(prefix / "ktb.txt");
  for (const char* part : {"NAME", "SYNOPSIS", "KTB_HOME", "EXIT STATUS", "EXAMPLES"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
}

}  // namespace
}  // namespace ktb::e2e
