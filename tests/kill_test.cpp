// Crash safety by kill: ktb is killed with SIGKILL at random moments while it answers a
// few hundred command messages, imports files by TIC and imports a large configuration
// script, and is then run to the end. After every kill the files other programs read are
// whole (no half *.MSG, TIC, FILES.BBS or record file); at the end every command message
// is answered at most once, the TICs' files are all in their area, the node's lock is
// taken again, and the configuration is wholly the old or wholly the new one.
//
// The moments come from a fixed seed (KTB_KILL_SEED overrides it); the number of kills and
// the time are bounded.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/command_node.h"
#include "tests/support/scratch.h"
#include "tests/support/stored_msg.h"

namespace ktb::e2e {
namespace {

using testing::Dos;
using testing::Entries;
using testing::ReadRaw;
using testing::StoredMsg;
using testing::WriteRaw;
using Lines = std::vector<std::string>;

// Work arrives before every run, so each run is busy when it is killed, not only the first.
constexpr int kCommandsPerRun = 40;
constexpr int kTicsPerRun = 2;
constexpr int kKills = 10;
constexpr size_t kMsgHeader = 190;

unsigned Seed() {
  const char* s = std::getenv("KTB_KILL_SEED");
  return s ? static_cast<unsigned>(std::strtoul(s, nullptr, 10)) : 20261213u;
}

// A record file is whole: its header's count of records of its size fills it exactly.
void ExpectWholeRecordFile(const std::string& path, const std::string& when) {
  const std::string bytes = ReadRaw(path);
  ASSERT_GE(bytes.size(), 34u) << path << " " << when;
  const size_t size = static_cast<uint8_t>(bytes[30]) | static_cast<size_t>(static_cast<uint8_t>(bytes[31])) << 8;
  const size_t count = static_cast<uint8_t>(bytes[32]) | static_cast<size_t>(static_cast<uint8_t>(bytes[33])) << 8;
  EXPECT_EQ(bytes.size(), 34 + size * count) << path << " " << when;
}

// A DOS text written by ktb is whole: it ends with a line end (and at most end-of-file
// marks after it).
bool WholeText(std::string text) {
  while (!text.empty() && text.back() == '\x1a') text.pop_back();
  return text.empty() || text.back() == '\n';
}

class KillNode : public CommandNode {
 public:
  KillNode() {
    for (const char* d : {"in", "out", "bad", "rel", "outbound", "files", "echo"}) s.MakeDir(d);
    Import(Script(20));
    WriteRaw(s / "files/FILES.BBS", Dos({"A.ZIP        A file"}));
    WriteRaw(s / "files/A.ZIP", "a");
  }

  // New command messages after the highest message there is, and new TICs with their files.
  void AddWork() {
    const std::map<int, std::string> messages = RawMessages();
    const int next = messages.empty() ? 1 : messages.rbegin()->first + 1;
    for (int i = 0; i < kCommandsPerRun; ++i)
      Command(next + i, "Ann Example", 200, "SECRET", {"Status", "Dir $FILES\\*.ZIP"});
    commands += kCommandsPerRun;
    for (int k = 0; k < kTicsPerRun; ++k) {
      const int i = ++tics;
      const std::string name = "F" + std::to_string(1000 + i) + ".ZIP";
      WriteRaw(s / ("in/" + name), "file " + std::to_string(i));
      WriteRaw(s / ("in/T" + std::to_string(1000 + i) + ".TIC"),
               Dos({"Area ECHO", "File " + name, "Desc Echo file " + std::to_string(i), "From 2:332/300",
                    "Pw EPW"}));
    }
  }

  int commands = 0;
  int tics = 0;

  // The node's script with the given number of extra users (the large import has many).
  Lines Script(int extraUsers) const {
    Lines script = {"LogLevel N", "DelMsg N", "WarnMsg N", "FileRoute Y", "FilesIn in", "FilesOut out",
                    "FilesBad bad", "FilesRel rel", "Binkley outbound", "CheckCRC N",
                    "2:332/200,Ann Example,SECRET,150,100,N,5,0,N",
                    "$FILES," + s / "files" + ",Test files,0,N",
                    "$ECHO," + s / "echo" + ",Echo files,0,N,N,0", "@2:332/300,EPW,*", "@2:332/400,DPW,C"};
    for (int i = 0; i < extraUsers; ++i)
      script.push_back("2:333/" + std::to_string(i + 1) + ",User Number" + std::to_string(i) + ",PW,10,10,N,1,0,N");
    return script;
  }

  // Starts ktb with the arguments and kills it after the delay; whether it was still
  // running (false: it finished by itself).
  bool RunAndKill(const std::vector<std::string>& args, std::chrono::milliseconds delay) const {
    const pid_t pid = fork();
    if (pid == 0) {
      int out = open((s.root() + "/kill.out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      if (out < 0 || chdir(s.node().c_str()) != 0) _exit(127);
      dup2(out, 1);
      dup2(out, 2);
      ClearKtbEnvironment();
      std::vector<std::string> copy = args;
      std::string name = KTB_BINARY;
      std::vector<char*> argv{name.data()};
      for (std::string& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(name.c_str(), argv.data());
      _exit(127);
    }
    std::this_thread::sleep_for(delay);
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return true;
  }

  // What must hold after any kill.
  void ExpectWhole(const std::string& when) const {
    for (const auto& [number, bytes] : RawMessages()) {
      ASSERT_GE(bytes.size(), kMsgHeader + 1) << number << ".MSG " << when;
      // ktb ends its text with a line end (CR LF), the test's own messages with a NUL.
      EXPECT_TRUE(bytes.back() == '\n' || bytes.back() == '\0') << number << ".MSG is cut " << when;
    }
    for (const std::string& name : Entries(s / "out")) {
      const std::string tic = ReadRaw(s / ("out/" + name));
      EXPECT_TRUE(WholeText(tic) && tic.find("Area ") == 0) << name << " " << when;
    }
    for (const char* list : {"files/FILES.BBS", "echo/FILES.BBS"}) {
      EXPECT_TRUE(WholeText(ReadRaw(s / list))) << list << " " << when;
    }
    for (const char* file : {"USERS.KTB", "AREAS.KTB", "GENERAL.KTB", "CMDS.KTB", "TEXTS.KTB", "MACRO.KTB"})
      ExpectWholeRecordFile(s / file, when);
  }

  std::map<int, std::string> RawMessages() const {
    std::map<int, std::string> out;
    for (const std::string& name : Entries(s / "netmail")) {
      if (name.size() < 5 || name.substr(name.size() - 4) != ".MSG") continue;
      out[std::atoi(name.c_str())] = ReadRaw(s / ("netmail/" + name));
    }
    return out;
  }

  // The number of records in a record file.
  int Records(const std::string& file) const {
    const std::string bytes = ReadRaw(s / file);
    return bytes.size() < 34 ? -1 : static_cast<uint8_t>(bytes[32]) | static_cast<uint8_t>(bytes[33]) << 8;
  }
};

TEST(KillTest, EveryFileStaysWholeAndTheNextRunFinishesTheWork) {
  const unsigned seed = Seed();
  SCOPED_TRACE("KTB_KILL_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  KillNode node;
  const int usersBefore = node.Records("USERS.KTB");
  // An import replaces the configuration: afterwards the users are the large script's own.
  constexpr int kExtraUsers = 3000;
  const int usersAfter = 1 + kExtraUsers;
  WriteRaw(node.s / "big.cfg", Dos(node.Script(kExtraUsers)));

  const auto started = std::chrono::steady_clock::now();
  int kills = 0;
  for (int round = 0; round < kKills && std::chrono::steady_clock::now() - started < std::chrono::seconds(60);
       ++round) {
    // Every third round kills an import of the large script; the others a run.
    const bool import = round % 3 == 1;
    if (!import) node.AddWork();
    const std::chrono::milliseconds delay(std::uniform_int_distribution<int>(import ? 20 : 5, import ? 300 : 70)(random));
    const std::vector<std::string> args = import ? std::vector<std::string>{"IMPORT", "big.cfg"}
                                                 : std::vector<std::string>{};
    if (node.RunAndKill(args, delay)) ++kills;
    const std::string when = "after round " + std::to_string(round) + (import ? " (import)" : " (run)") +
                             " killed at " + std::to_string(delay.count()) + " ms";
    node.ExpectWhole(when);
    if (::testing::Test::HasFatalFailure()) return;
  }

  // The next run takes the lock over, finishes a committed import or drops a half one, and
  // does the rest of the work.
  const KtbResult r = node.Run();
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err << node.Log();
  node.ExpectWhole("after the last run");
  const int users = node.Records("USERS.KTB");
  EXPECT_TRUE(users == usersBefore || users == usersAfter) << users << " users";
  // The areas file is of the same import as the users file.
  EXPECT_EQ(node.Records("AREAS.KTB"), 2);
  EXPECT_FALSE(std::filesystem::exists(node.s / "IMPORT.$$$"));

  // Each command message: marked received, answered at most once. A message whose run was
  // killed after it was marked and before its report was written stays unanswered (a
  // command never runs twice); there are never more of those than kills.
  std::map<std::string, int> replies;
  int commands = 0;
  for (const auto& [number, bytes] : node.RawMessages()) {
    const StoredMsg m = StoredMsg::Parse(bytes);
    if (m.to == "KTB") {
      ++commands;
      EXPECT_NE(m.attributes & 0x0004, 0) << number << ".MSG is not marked received";
    }
    const size_t at = m.text.find("\x01REPLY: ");
    if (m.from == "KTB" && at != std::string::npos) ++replies[m.text.substr(at + 8, m.text.find('\r', at) - at - 8)];
  }
  EXPECT_EQ(commands, node.commands);
  int answered = 0;
  for (const auto& [msgid, count] : replies) {
    EXPECT_EQ(count, 1) << msgid << " answered " << count << " times";
    ++answered;
  }
  EXPECT_LE(answered, node.commands);
  EXPECT_GE(answered, node.commands - kills) << node.Log();

  // Every TIC's file is in the echo area, listed once; nothing waits or was rejected.
  const std::string list = ReadRaw(node.s / "echo/FILES.BBS");
  for (int i = 1; i <= node.tics; ++i) {
    const std::string name = "F" + std::to_string(1000 + i) + ".ZIP";
    EXPECT_EQ(ReadRaw(node.s / ("echo/" + name)), "file " + std::to_string(i)) << name;
    const size_t first = list.find(name);
    EXPECT_TRUE(first != std::string::npos && list.find(name, first + 1) == std::string::npos) << name << "\n" << list;
  }
  EXPECT_TRUE(Entries(node.s / "bad").empty()) << Entries(node.s / "bad").front() << "\n" << node.Log();
  // Every file went on to the downlink (a killed pass sends it again), and no busy flag a
  // killed run held keeps the mailer away.
  const std::string flow = ReadRaw(node.s / "outbound/014c0190.clo");
  for (int i = 1; i <= node.tics; ++i) {
    const std::string name = "/echo/F" + std::to_string(1000 + i) + ".ZIP";
    EXPECT_NE(flow.find(name), std::string::npos) << name << "\n" << flow;
  }
  for (const std::string& name : Entries(node.s / "outbound"))
    EXPECT_EQ(name.find(".bsy"), std::string::npos) << name;
  std::cout << "kill test: seed " << seed << ", " << kills << " kills, " << answered << " of " << node.commands
            << " answered, " << users << " users\n";
}

}  // namespace
}  // namespace ktb::e2e
