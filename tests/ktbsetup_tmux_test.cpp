// ktbsetup in a real terminal: the program runs in an 80 x 25 tmux pane, keys are sent
// with send-keys and the screen is read with capture-pane. The demo node is imported with
// ktb first; what ktbsetup writes is checked in GENERAL.KTB's bytes and through ktb EXPORT.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/ktb_process.h"

namespace ktb::e2e {
namespace {

namespace fs = std::filesystem;

constexpr size_t kGeneralRecord = 34;
constexpr size_t kOwnerOffset = kGeneralRecord + 160;

struct Command {
  int exitCode = -1;
  std::string out;
};

// Runs a program (looked up along PATH) with its arguments; its standard output when
// captured. A command that starts the tmux server must not be captured: the server
// inherits the output and keeps the pipe open for its whole life.
Command RunProgram(const std::vector<std::string>& args, bool capture = true) {
  Command c;
  int fds[2];
  if (pipe(fds) != 0) return c;
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    dup2(capture ? fds[1] : null, 1);
    dup2(null, 2);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) c.out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) c.exitCode = WEXITSTATUS(status);
  return c;
}

bool TmuxAvailable() { return RunProgram({"tmux", "-V"}).exitCode == 0; }

// One tmux server of the test's own (its socket in the scratch tree), with one session
// "ktb" whose pane runs ktbsetup in the node directory. The pane stays after the program
// ends so that its last screen can be read. ktbsetup runs under a small shell that writes
// its exit status (128 + the signal when a signal ended it) into a file, then keeps the
// terminal open a moment: tmux may lose the last output of a program whose terminal
// closes at once, and does not always learn a pane's exit status.
class TmuxPane {
 public:
  TmuxPane(const Scratch& s, int columns, int rows, const std::vector<std::string>& args = {})
      : socket_(s.root() + "/tmux.sock"), statusFile_(s.root() + "/ktbsetup.status") {
    const std::string config = s.root() + "/tmux.conf";
    WriteRaw(config, "set -g status off\nset -g remain-on-exit on\n");
    std::vector<std::string> start = {"tmux", "-S", socket_, "-f", config, "new-session", "-d",
                                      "-s", "ktb", "-x", std::to_string(columns), "-y",
                                      std::to_string(rows), "-c", s.node(), "-e",
                                      "KTB_HOME=" + s.node(), "sh", "-c",
                                      "file=$0; \"$@\"; status=$?; echo $status > \"$file\"; sleep 1",
                                      statusFile_, KTBSETUP_BINARY};
    start.insert(start.end(), args.begin(), args.end());
    started_ = RunProgram(start, false).exitCode == 0;
  }
  ~TmuxPane() { Tmux({"kill-server"}); }

  bool started() const { return started_; }
  Command Tmux(std::vector<std::string> args) const {
    args.insert(args.begin(), {"tmux", "-S", socket_});
    return RunProgram(args);
  }
  // Named keys ("Enter", "Down", "Escape") or, with literal, text typed as it stands.
  void Send(const std::vector<std::string>& keys, bool literal = false) const {
    std::vector<std::string> args = {"send-keys", "-t", "ktb"};
    if (literal) args.push_back("-l");
    args.insert(args.end(), keys.begin(), keys.end());
    Tmux(args);
  }
  // The pane with its history, wrapped lines joined.
  std::string Screen() const { return Tmux({"capture-pane", "-p", "-J", "-S", "-", "-t", "ktb"}).out; }
  std::string Format(const std::string& format) const {
    std::string out = Tmux({"display-message", "-p", "-t", "ktb", format}).out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
  }
  // ktbsetup has ended.
  bool dead() const { return !status().empty(); }
  // Its exit status; "" while it runs.
  std::string status() const {
    std::string text = ReadRaw(statusFile_);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  // ktbsetup's process: the child of the pane's shell; 0 when there is none.
  pid_t ProgramPid() const {
    const std::string shell = Format("#{pane_pid}");
    for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string stat = ReadRaw(e.path().string() + "/stat");
      const size_t close = stat.rfind(')');
      if (close == std::string::npos) continue;
      // "pid (comm) state ppid ..."
      const size_t ppidAt = stat.find(' ', close + 2);
      if (ppidAt == std::string::npos) continue;
      if (stat.substr(ppidAt + 1, stat.find(' ', ppidAt + 1) - ppidAt - 1) == shell)
        return static_cast<pid_t>(std::stol(name));
    }
    return 0;
  }
  // Waits until the screen shows the text; false after the time is up.
  bool WaitFor(const std::string& text, int seconds = 20) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // Sends the keys and waits for the screen they lead to (the list browser drops keys
  // typed while it reads its records).
  bool Step(const std::vector<std::string>& keys, const std::string& shown) const {
    Send(keys);
    return WaitFor(shown);
  }
  // Exit from the main menu. The demo's packer may be missing on this machine: then the
  // exit check asks, and is answered Y. False when the program did not end.
  bool Exit() const {
    Send({"End", "Enter"});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!dead() && std::chrono::steady_clock::now() < end) {
      if (Screen().find("Exit ?") != std::string::npos) Send({"y"});
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return dead();
  }
  bool WaitForEnd(int seconds = 20) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (dead()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

 private:
  std::string socket_;
  std::string statusFile_;
  bool started_ = false;
};

// The demo node, imported by ktb.
void MakeDemoNode(const Scratch& s) {
  fs::copy(fs::path(KTB_SOURCE_DIR) / "demo", s.node(), fs::copy_options::recursive);
  const KtbResult r = RunKtb(s, {"IMPORT", "node.cfg"});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
}

#define REQUIRE_TMUX()                                                                  \
  if (!TmuxAvailable())                                                                 \
  GTEST_SKIP() << "tmux is not installed (scripts/setup.sh installs it); the terminal " \
                  "tests of ktbsetup need it"

TEST(KtbsetupInTmux, ChangeAGeneralSettingSaveAndExit) {
  REQUIRE_TMUX();
  Scratch s;
  MakeDemoNode(s);
  const std::string before = ReadRaw(s / "GENERAL.KTB");
  ASSERT_EQ(before.substr(kOwnerOffset, 9), std::string("DemoNode\0", 9));

  TmuxPane pane(s, 80, 25);
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitFor("Main Menu")) << pane.Screen();
  const std::string menu = pane.Screen();
  EXPECT_NE(menu.find("- KTB 3.10 SetUp -"), std::string::npos) << menu;
  EXPECT_NE(menu.find(" General config "), std::string::npos);
  EXPECT_NE(menu.find(" Exit "), std::string::npos);

  pane.Send({"Enter"});  // General config
  ASSERT_TRUE(pane.WaitFor("General cfg")) << pane.Screen();
  ASSERT_TRUE(pane.WaitFor("DemoNode")) << pane.Screen();
  pane.Send({"Down", "Down", "Down"});  // Address, FakeNet, Alias, Owner
  ASSERT_TRUE(pane.WaitFor("BOSS name (no spaced)")) << pane.Screen();
  pane.Send({"Enter"});
  ASSERT_TRUE(pane.WaitFor(" Owner ")) << pane.Screen();
  pane.Send({"Two"}, true);
  pane.Send({"Enter"});
  ASSERT_TRUE(pane.WaitFor("DemoNodeTwo")) << pane.Screen();
  pane.Send({"Escape"});
  ASSERT_TRUE(pane.WaitFor("Main Menu")) << pane.Screen();
  ASSERT_TRUE(pane.Exit()) << pane.Screen();
  EXPECT_EQ(pane.status(), "0");
  // The terminal was given back: the pane left its alternate screen.
  EXPECT_EQ(pane.Format("#{alternate_on}"), "0");

  // The record changed in the Owner field only.
  const std::string after = ReadRaw(s / "GENERAL.KTB");
  std::string expected = before;
  expected.replace(kOwnerOffset, 12, std::string("DemoNodeTwo\0", 12));
  EXPECT_EQ(after, expected);
  // ktb reads it back.
  const KtbResult exported = RunKtb(s, {"EXPORT", "out.cfg"});
  ASSERT_EQ(exported.exitCode, 0) << exported.out << exported.err;
  EXPECT_NE(ReadRaw(s / "out.cfg").find("Owner                     DemoNodeTwo\r\n"),
            std::string::npos);
}

TEST(KtbsetupInTmux, AddAnAreaWithALinkAndAUserThenKtbExportsThem) {
  REQUIRE_TMUX();
  Scratch s;
  MakeDemoNode(s);
  TmuxPane pane(s, 80, 25);
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitFor("Main Menu")) << pane.Screen();
  const auto type = [&pane](const std::string& text, const std::string& shown) {
    pane.Send({text}, true);
    pane.Send({"Enter"});
    return pane.WaitFor(shown);
  };

  ASSERT_TRUE(pane.Step({"Down", "Down", "Down", "Enter"}, "Areas cfg")) << pane.Screen();
  ASSERT_TRUE(pane.WaitFor("NODELIST")) << pane.Screen();
  // Inside an editor no key is dropped: a field is opened and typed at once.
  ASSERT_TRUE(pane.Step({"IC"}, "Area (4/3)")) << pane.Screen();
  pane.Send({"Enter"});
  ASSERT_TRUE(type("newarea", "Name: NEWAREA")) << pane.Screen();
  pane.Send({"Down", "Enter"});
  ASSERT_TRUE(type("areas/newarea", "Not-existent dir !  Create ?")) << pane.Screen();
  ASSERT_TRUE(pane.Step({"y"}, "Path: areas/newarea")) << pane.Screen();
  pane.Send({"Down", "Enter"});
  ASSERT_TRUE(type("New area", "Desc: New area")) << pane.Screen();
  pane.Send({"Down", "Down", "Enter", "BSpace"});
  ASSERT_TRUE(type("n", "Flag: N")) << pane.Screen();
  ASSERT_TRUE(pane.Step({"End", "Enter"}, "Use ENTER to select, INS to add")) << pane.Screen();
  pane.Send({"IC", "Enter"});
  ASSERT_TRUE(type("332/300", "Address: 2:332/300")) << pane.Screen();
  pane.Send({"Down", "Enter"});
  ASSERT_TRUE(type("tickpw", "Password: TICKPW")) << pane.Screen();
  ASSERT_TRUE(pane.Step({"Escape"}, "2:332/300" + std::string(17, ' ') + "TICKPW")) << pane.Screen();
  ASSERT_TRUE(pane.Step({"Escape"}, "Area (4/3)")) << pane.Screen();
  // Back in the list, which has read its records again.
  ASSERT_TRUE(pane.Step({"Escape"}, "NEWAREA" + std::string(19, ' ') + "areas/newarea")) << pane.Screen();
  ASSERT_TRUE(pane.Step({"Escape"}, "Main Menu")) << pane.Screen();

  ASSERT_TRUE(pane.Step({"Up", "Enter"}, "Users cfg")) << pane.Screen();
  ASSERT_TRUE(pane.WaitFor("Demo Sysop")) << pane.Screen();
  ASSERT_TRUE(pane.Step({"IC"}, "User (3/2)")) << pane.Screen();
  pane.Send({"Enter"});
  ASSERT_TRUE(type("332/300", "Address: 2:332/300")) << pane.Screen();
  pane.Send({"Down", "Enter"});
  ASSERT_TRUE(type("Tess Tmux", "Name: Tess Tmux")) << pane.Screen();
  pane.Send({"Down", "Down", "Down", "Down", "Enter", "BSpace"});
  ASSERT_TRUE(type("n", "Flag: N")) << pane.Screen();
  ASSERT_TRUE(pane.Step({"Escape"}, "2:332/300" + std::string(17, ' ') + "Tess Tmux")) << pane.Screen();
  ASSERT_TRUE(pane.Step({"Escape"}, "Main Menu")) << pane.Screen();
  ASSERT_TRUE(pane.Exit()) << pane.Screen();
  EXPECT_EQ(pane.status(), "0");

  EXPECT_TRUE(fs::is_directory(s / "areas/newarea"));
  const KtbResult exported = RunKtb(s, {"EXPORT", "out.cfg"});
  ASSERT_EQ(exported.exitCode, 0) << exported.out << exported.err;
  const std::string script = ReadRaw(s / "out.cfg");
  EXPECT_NE(script.find("\r\n$NEWAREA,areas/newarea,New area,0,N,I,0\r\n"
                        "          @2:332/300,TICKPW,\r\n"),
            std::string::npos)
      << script;
  EXPECT_NE(script.find("\r\n2:332/300,Tess Tmux,,0,0,N,1,0,N\r\n"), std::string::npos) << script;
}

TEST(KtbsetupInTmux, RouteAFileLeavesAHatchRequestTheNextRunHatches) {
  REQUIRE_TMUX();
  Scratch s;
  MakeDemoNode(s);
  TmuxPane pane(s, 80, 25);
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitFor("Main Menu")) << pane.Screen();

  ASSERT_TRUE(pane.Step({"End", "Up", "Enter"}, "Route files")) << pane.Screen();
  ASSERT_TRUE(pane.WaitFor("areas/files")) << pane.Screen();
  ASSERT_TRUE(pane.Step({"Enter"}, "Select a file to Route")) << pane.Screen();
  ASSERT_TRUE(pane.WaitFor("HELLO.TXT")) << pane.Screen();
  // The listing, sorted: ".", "..", CHANGES.TXT, FILES.BBS, HELLO.TXT.
  ASSERT_TRUE(pane.Step({"End", "Enter"}, "Fill in (if you need) and press <ESC>")) << pane.Screen();
  pane.Send({"Down", "Down", "Down"});
  pane.Send({"Hello, again"}, true);
  ASSERT_TRUE(pane.Step({"Escape"}, "Do you want to hatch this file ?")) << pane.Screen();
  ASSERT_TRUE(pane.Step({"y"}, "OK: file hatched !")) << pane.Screen();
  ASSERT_TRUE(pane.Step({"Escape"}, "Select a file to Route")) << pane.Screen();
  ASSERT_TRUE(pane.Step({"Escape"}, "Use ENTER to select, ESC to exit")) << pane.Screen();
  ASSERT_TRUE(pane.Step({"Escape"}, "Main Menu")) << pane.Screen();
  ASSERT_TRUE(pane.Exit()) << pane.Screen();
  EXPECT_EQ(pane.status(), "0");

  std::vector<std::string> requests;
  for (const std::string& name : testing::Entries(s.node())) {
    if (name.size() == 12 && name.substr(8) == ".KTR") requests.push_back(name);
  }
  ASSERT_EQ(requests.size(), 1u) << ::testing::PrintToString(testing::Entries(s.node()));
  EXPECT_EQ(requests[0].find_first_not_of("0123456789ABCDEF"), 8u);
  EXPECT_EQ(ReadRaw(s / requests[0]), "Area FILES\r\nFile HELLO.TXT\r\nDesc Hello, again\r\n");

  // The next ktb run hatches the file and lets the request go.
  const KtbResult hatched = RunKtb(s, {"/Q"});
  EXPECT_EQ(hatched.exitCode, 0) << Log(s);
  EXPECT_FALSE(fs::exists(s / requests[0]));
  EXPECT_NE(Log(s).find("FileRouter new: file HELLO.TXT, area FILES"), std::string::npos) << Log(s);
}

TEST(KtbsetupInTmux, AKtbRunHoldingTheNodeDirectoryKeepsItOut) {
  REQUIRE_TMUX();
  Scratch s;
  MakeDemoNode(s);
  fs::remove(s / "KTB.LOG");
  KtbProcess run(s.node(), {"/Q"}, {"KTB_TEST_SEAM=hold=6"}, s.root());
  // Its first log line is written under the lock: from then on it holds the directory.
  ASSERT_TRUE(WaitForLog(s, "activity start")) << Log(s);
  const std::string before = ReadRaw(s / "GENERAL.KTB");

  TmuxPane pane(s, 80, 25);
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitForEnd()) << pane.Screen();
  EXPECT_EQ(pane.status(), "6");
  EXPECT_NE(pane.Screen().find("KTBSETUP: a KTB run is working in " + s.node() + "/"),
            std::string::npos)
      << pane.Screen();
  EXPECT_EQ(run.Wait().exitCode, 0);
  EXPECT_EQ(ReadRaw(s / "GENERAL.KTB").substr(kOwnerOffset, 9), before.substr(kOwnerOffset, 9));
}

TEST(KtbsetupInTmux, AKtbRunWaitsWhileKtbsetupIsOpen) {
  REQUIRE_TMUX();
  Scratch s;
  MakeDemoNode(s);
  TmuxPane pane(s, 80, 25);
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitFor("Main Menu")) << pane.Screen();
  const KtbResult waited = RunKtb(s, {"/Q"}, {"KTB_TEST_SEAM=lockwait=1"});
  EXPECT_EQ(waited.exitCode, 6);
  EXPECT_NE(waited.err.find("(or KTBSETUP) keeps"), std::string::npos) << waited.err;
  ASSERT_TRUE(pane.Exit()) << pane.Screen();
  EXPECT_EQ(RunKtb(s, {"/Q"}, {"KTB_TEST_SEAM=lockwait=0"}).exitCode, 0);
}

TEST(KtbsetupInTmux, ATerminalTooSmallIsToldSo) {
  REQUIRE_TMUX();
  Scratch s;
  MakeDemoNode(s);
  TmuxPane pane(s, 70, 20);
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitForEnd()) << pane.Screen();
  EXPECT_EQ(pane.status(), "2");
  const std::string screen = pane.Screen();
  EXPECT_NE(screen.find("needs a terminal of at least 80 x 24 characters; this one has 70 x 20"),
            std::string::npos)
      << screen;
}

TEST(KtbsetupInTmux, ATerminationRequestGivesTheTerminalBackAndKeepsTheFiles) {
  REQUIRE_TMUX();
  Scratch s;
  MakeDemoNode(s);
  const std::string before = ReadRaw(s / "GENERAL.KTB");
  TmuxPane pane(s, 80, 25);
  ASSERT_TRUE(pane.started());
  pane.Send({"Enter"});
  ASSERT_TRUE(pane.WaitFor("General cfg")) << pane.Screen();
  const pid_t pid = pane.ProgramPid();
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  ASSERT_TRUE(pane.WaitForEnd()) << pane.Screen();
  EXPECT_EQ(pane.status(), std::to_string(128 + SIGTERM));  // ended by the signal
  EXPECT_EQ(pane.Format("#{alternate_on}"), "0");
  EXPECT_EQ(ReadRaw(s / "GENERAL.KTB"), before);
  // The node directory is free again at once.
  const KtbResult r = RunKtb(s, {"/Q"}, {"KTB_TEST_SEAM=lockwait=0"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(KtbsetupInTmux, UsageIsPrintedWithoutTouchingTheTerminal) {
  REQUIRE_TMUX();
  Scratch s;
  TmuxPane pane(s, 80, 25, {"?"});
  ASSERT_TRUE(pane.started());
  ASSERT_TRUE(pane.WaitForEnd()) << pane.Screen();
  EXPECT_EQ(pane.status(), "0");
  const std::string screen = pane.Screen();
  EXPECT_NE(screen.find("KTBSETUP /M                       - Monochromatic mode"), std::string::npos)
      << screen;
  EXPECT_FALSE(fs::exists(s / "GENERAL.KTB"));  // the usage opens no file
}

// Without tmux: what ktbsetup says before it would take the terminal.
TEST(Ktbsetup, EndsWithAReasonWhereItCannotWork) {
  Scratch s;
  const KtbResult noTerminal = KtbProcess(s.node(), {}, {}, s.root(), KTBSETUP_BINARY).Wait();
  EXPECT_EQ(noTerminal.exitCode, 2);
  EXPECT_NE(noTerminal.err.find("KTBSETUP: needs a terminal"), std::string::npos) << noTerminal.err;
  EXPECT_TRUE(fs::exists(s / "KTB.BSY"));  // it had the node directory
  EXPECT_FALSE(fs::exists(s / "GENERAL.KTB"));

  const KtbResult noNode =
      KtbProcess(s.root(), {}, {"KTB_HOME=" + s.root() + "/missing"}, s.root(), KTBSETUP_BINARY)
          .Wait();
  EXPECT_EQ(noNode.exitCode, 5);
  EXPECT_NE(noNode.err.find("cannot work in the node directory " + s.root() + "/missing/"),
            std::string::npos)
      << noNode.err;

  const KtbResult usage = KtbProcess(s.node(), {"/x"}, {}, s.root(), KTBSETUP_BINARY).Wait();
  EXPECT_EQ(usage.exitCode, 0);
  EXPECT_EQ(usage.out.substr(0, 8), "\nUsage:\n");
}

// TICKIN and LORAIN print their progress and need no terminal.
TEST(Ktbsetup, TickinAddsTheAreasKtbThenExports) {
  Scratch s;
  MakeDemoNode(s);
  WriteRaw(s / "tick.cfg", testing::Dos({"; from TICK", "AREA areas/files FILES", "2:332/7 pw C",
                               "AREA areas/nodelist NODEDIFF", "2:332/8 secret *&"}));
  const KtbResult r = KtbProcess(s.node(), {"tickin", "tick.cfg"}, {}, s.root(), KTBSETUP_BINARY).Wait();
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "\nArea -> FILES areas/files\nExisting area: skipping...\n"
            "\nArea -> NODEDIFF areas/nodelist\n       @2:332/8,SECRET,*&\n");
  const KtbResult exported = RunKtb(s, {"EXPORT", "out.cfg"});
  ASSERT_EQ(exported.exitCode, 0) << exported.out << exported.err;
  EXPECT_NE(ReadRaw(s / "out.cfg").find("\r\n$NODEDIFF,areas/nodelist,Area NODEDIFF,255,N,I,0\r\n"
                                        "          @2:332/8,SECRET,*&\r\n"),
            std::string::npos);

  const KtbResult missing = KtbProcess(s.node(), {"LORAIN", "SysFile.dat"}, {}, s.root(), KTBSETUP_BINARY).Wait();
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_EQ(missing.out, "File not found !\n");
}

}  // namespace
}  // namespace ktb::e2e
