// Running command lines through the shell: the result word of each way a run can end, the
// redirections applied, the capture file, the choice of shell, and the proof that a
// substituted word reaches the command as one literal word and runs nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <string>

#include "platform/system.h"
#include "runner/run_program.h"
#include "runner/run_result.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::ScopedEnv;
using testing::ScratchCwd;

class RunProgramTest : public ::testing::Test {
 protected:
  // Runs a fixed line with its output captured into OUT.TXT.
  uint16_t Captured(const std::string& line) { return RunProgram(CommandLine(line), dir_ / "OUT.TXT"); }
  std::string Output() const { return dir_.Get("OUT.TXT"); }
  void PutExecutable(const std::string& name, const std::string& content) const {
    chmod(dir_.Put(name, content).c_str(), 0755);
  }

  ScratchCwd dir_;
  ScopedEnv comspec_{"COMSPEC", nullptr};
};

TEST_F(RunProgramTest, TheResultWordTellsHowTheRunEnded) {
  dir_.Put("IN.TXT", "x\n");
  struct Case {
    const char* line;
    uint16_t result;
  };
  const Case cases[] = {
      {"exit 0", 0x0000},
      {"exit 2", 0x0002},
      {"exit 255", 0x00FF},
      {"kill -9 $$", 0x0109},               // ended by a signal
      {"cat <MISSING.TXT", 0x0602},         // the input file cannot be opened
      {"echo x >NO/SUCH/DIR.TXT", 0x0602},  // nor the output file
      {"echo x >", 0x0600},                 // a redirection without a name
      {"touch RAN <IN.TXT <IN.TXT", 0x0600},
  };
  for (const Case& c : cases) EXPECT_EQ(RunProgram(CommandLine(c.line)), c.result) << c.line;
  EXPECT_FALSE(dir_.Exists("RAN"));
}

// ktb ignores SIGPIPE (a closed standard output must not end a run); the programs it
// starts get the default back, or a pipe in a command would never end its writer.
TEST_F(RunProgramTest, AStartedProgramHasTheDefaultSigpipeBack) {
  IgnoreBrokenPipes();
  ASSERT_EQ(Captured("grep SigIgn /proc/self/status"), 0);
  const std::string line = Output();
  ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
  const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
  EXPECT_EQ(ignored & (1ULL << (SIGPIPE - 1)), 0u) << line;
  std::signal(SIGPIPE, SIG_DFL);
}

TEST_F(RunProgramTest, RedirectionsAreAppliedToTheCommand) {
  dir_.Put("in.txt", "from a file\n");
  EXPECT_EQ(RunProgram(CommandLine("cat <IN.TXT >copy.txt")), 0);  // found without regard to case
  EXPECT_EQ(dir_.Get("copy.txt"), "from a file\n");

  EXPECT_EQ(RunProgram(CommandLine("echo one >>LOG.TXT")), 0);
  EXPECT_EQ(RunProgram(CommandLine("echo two >>LOG.TXT")), 0);
  EXPECT_EQ(dir_.Get("LOG.TXT"), "one\ntwo\n");

  EXPECT_EQ(RunProgram(CommandLine("ls NO-SUCH-FILE >&ERR.TXT")), 2);
  EXPECT_NE(dir_.Get("ERR.TXT"), "");

  // NUL is the null device, as in the command strings of DOS nodes.
  EXPECT_EQ(RunProgram(CommandLine("echo gone >NUL")), 0);
  EXPECT_FALSE(dir_.Exists("NUL"));
}

TEST_F(RunProgramTest, TheCaptureFileHoldsOnlyThisRunsStandardOutput) {
  dir_.Put("OUT.TXT", "old output that is much longer than the new one\n");
  // Standard error stays apart (here in a file of the line's own).
  EXPECT_EQ(Captured("echo new; sh -c 'echo noise >&2' >&ERR.TXT"), 0);
  EXPECT_EQ(Output(), "new\n");
  EXPECT_EQ(dir_.Get("ERR.TXT"), "noise\n");
  // Standard input is the null device: a command that reads it ends at once.
  EXPECT_EQ(Captured("cat"), 0);
  EXPECT_EQ(Output(), "");
  // A line that redirects its own output as well runs nothing.
  EXPECT_EQ(Captured("touch RAN >ELSEWHERE.TXT"), 0x0600);
  EXPECT_FALSE(dir_.Exists("RAN"));
  EXPECT_FALSE(dir_.Exists("ELSEWHERE.TXT"));
}

TEST_F(RunProgramTest, AWorkingDirectoryIsTheChildsAloneAndAMissingOneRunsNothing) {
  dir_.MakeDir("SUB");
  // Redirection names stay the parent's: OUT.TXT lands beside the test, not in SUB.
  EXPECT_EQ(RunProgram(CommandLine("pwd; touch MADE >OUT.TXT"), {}, dir_ / "SUB"), 0);
  EXPECT_EQ(dir_.Get("OUT.TXT"), dir_ / "SUB" + "\n");
  EXPECT_TRUE(dir_.Exists("SUB/MADE"));
  EXPECT_EQ(RunProgram(CommandLine("touch RAN"), {}, dir_ / "NOSUCH") & 0xFF00, 0x0300);
  EXPECT_FALSE(dir_.Exists("RAN"));
}

TEST_F(RunProgramTest, TheShellIsComspecOrBinSh) {
  // Its own parameters come before -c: with -e the first failing command ends the line.
  ScopedEnv errexit("COMSPEC", "/bin/sh -e");
  EXPECT_EQ(RunProgram(CommandLine("false; exit 3")), 1);
  {
    ScopedEnv missing("COMSPEC", "/no/such/shell");
    EXPECT_EQ(RunProgram(CommandLine("touch RAN")), kRunShellNotFound);
  }
  {
    PutExecutable("notaprogram", std::string("\x7f\x01\x02\x03", 4));
    ScopedEnv broken("COMSPEC", (dir_ / "notaprogram").c_str());
    EXPECT_EQ(RunProgram(CommandLine("touch RAN")), kRunSpawnFailed | 8);  // exec format error
  }
  EXPECT_FALSE(dir_.Exists("RAN"));
}

TEST_F(RunProgramTest, NoShellIsTakenFromTheCurrentDirectory) {
  PutExecutable("sh", "#!/bin/sh\ntouch PLANTED\n");
  ScopedEnv path("PATH", "::.:./bin:/usr/bin:/bin");
  {
    ScopedEnv bare("COMSPEC", "sh");
    EXPECT_EQ(RunProgram(CommandLine("exit 4")), 4);
  }
  {
    ScopedEnv relative("COMSPEC", "./sh");
    EXPECT_EQ(RunProgram(CommandLine("exit 4")), kRunShellNotFound);
  }
  EXPECT_FALSE(dir_.Exists("PLANTED"));
}

TEST_F(RunProgramTest, ASubstitutedWordIsOneLiteralWordInEveryQuotingContext) {
  const char* words[] = {"a;touch x", "$(touch x)", "`touch x`", "x>FILE", "<IN",      "a|touch x",
                         "a&&touch x", "it's",       "\"",         "'",      "\"'$(id)'\"", "\\",
                         "*",          "~",          "$HOME",      "-n",     "a b",     "#x"};
  struct Context {
    const char* before;
    const char* after;
  };
  const Context contexts[] = {{"printf '%s\\n' ", ""}, {"printf '%s\\n' \"", "\""}, {"printf '%s\\n' '", "'"}};
  for (const Context& c : contexts) {
    for (const char* word : words) {
      CommandLine line;
      line.Fixed(c.before).Substituted(word).Fixed(c.after);
      EXPECT_EQ(RunProgram(line, dir_ / "OUT.TXT"), 0) << c.before << word;
      EXPECT_EQ(Output(), std::string(word) + "\n") << c.before << word;
    }
  }
  EXPECT_FALSE(dir_.Exists("x"));
  EXPECT_FALSE(dir_.Exists("FILE"));
}

TEST_F(RunProgramTest, ALineThatCannotKeepAWordLiteralRunsNothing) {
  CommandLine line;
  line.Fixed("touch RAN; echo $(date) ").Substituted("a");
  EXPECT_EQ(RunProgram(line), kRunUnsafeLine);
  EXPECT_FALSE(dir_.Exists("RAN"));
}

TEST(RunResult, TheLineOfEachResult) {
  EXPECT_EQ(RunResultLine(0), "");
  EXPECT_EQ(RunResultLine(2), " !!! DOS failure: No such file or directory");
  EXPECT_EQ(RunResultLine(1), " !!! DOS failure: Invalid function number");
  EXPECT_EQ(RunResultLine(127), " !!! DOS failure: Unknown error");
  EXPECT_EQ(RunResultLine(0x0600), " !!! SWAP failure: 0600h");
  EXPECT_EQ(RunResultLine(0x0109), " !!! SWAP failure: 0109h");
  EXPECT_EQ(RunResultLine(0x0200), " !!! SWAP failure: 0200h");
  EXPECT_EQ(RunResultLine(kRunUnsafeLine), " !!! Unsafe argument in command line, nothing run !");
}

}  // namespace
}  // namespace ktb
