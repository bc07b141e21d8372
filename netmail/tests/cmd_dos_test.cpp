// Dos, MDos, Batch and MBatch, and RunDosCommand under them: the captured output in the
// report, the failure lines in the log and the report, the capture file made fresh, and
// a line that redirects its own output while it is captured.
#include <gtest/gtest.h>

#include <string>

#include "log/console.h"
#include "netmail/command_bodies.h"
#include "netmail/dos_command.h"
#include "netmail/tests/robot_node.h"
#include "platform/screen.h"

namespace ktb::testing {
namespace {

// Every line in this fixture runs as this sysop record.
UserRecord Sysop() { return MakeUser("The Sysop", "2:332/1", 'S', 255, 255, 100, 0); }

class DosCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The work directory keeps its trailing slash and holds the capture file #DOSOUT.KTB; one test
    // clears it after Open to run with no capture.
    node.settings.workDir = node.MakeDir("TMP/#KTB") + "/";
    node.Open();
  }

  // One Dos or MDos line with its argument text; returns what the report collected.
  Lines RunLine(CommandBody body, const std::string& word, const std::string& text) {
    Line line(node.run(), sysop);
    // The text goes into both the parsed 'D' argument and argumentText, so the body sees the same
    // command whichever of the two it reads.
    line.Word(word).Arg('D', text);
    line.ctx().argumentText = text;
    body(line.ctx());
    return line.Said();
  }
  Lines RunBlock(CommandBody body, const std::string& word, const std::string& block) {
    Line line(node.run(), sysop);
    line.Word(word);
    line.ctx().dataBlock = block;
    body(line.ctx());
    return line.Said();
  }

  RobotNode node;
  UserRecord sysop = Sysop();
};

TEST_F(DosCommands, DosAnswersWithTheOutputAndMDosWithNothing) {
  EXPECT_EQ(RunLine(cmd::Dos, "Dos", "echo hello; echo world"), (Lines{"hello", "world"}));
  EXPECT_EQ(RunLine(cmd::MDos, "MDos", "touch RAN"), Lines{});
  EXPECT_TRUE(node.Exists("RAN"));
  // The verbose log shows each command.
  EXPECT_NE(node.Log().find("  echo hello; echo world\n"), std::string::npos) << node.Log();
}

TEST_F(DosCommands, AFailureIsLoggedAndWithCaptureSaidBeforeTheOutput) {
  // The failure line comes before the captured output; its text follows the exit code, and MDos
  // below puts it only in the log.
  EXPECT_EQ(RunLine(cmd::Dos, "Dos", "echo partial; exit 2"),
            (Lines{" !!! DOS failure: No such file or directory", "partial"}));
  EXPECT_EQ(RunLine(cmd::MDos, "MDos", "exit 5"), Lines{});
  const std::string log = node.Log();
  EXPECT_NE(log.find("   !!! DOS failure: No such file or directory\n"), std::string::npos) << log;
  EXPECT_NE(log.find("   !!! DOS failure: Permission denied\n"), std::string::npos) << log;
}

TEST_F(DosCommands, ALineWithItsOwnOutputRedirectionRunsNothingWhenCaptured) {
  // With capture on, the line's own redirection fails the run with a SWAP failure, and neither RAN
  // nor OWN.TXT appears.
  EXPECT_EQ(RunLine(cmd::Dos, "Dos", "touch RAN >OWN.TXT"), (Lines{" !!! SWAP failure: 0600h", " Can't open file !"}));
  EXPECT_FALSE(node.Exists("RAN"));
  EXPECT_FALSE(node.Exists("OWN.TXT"));
  // Without capture the line's own redirection is the only one.
  EXPECT_EQ(RunLine(cmd::MDos, "MDos", "echo kept >OWN.TXT"), Lines{});
  EXPECT_EQ(node.Get("OWN.TXT"), "kept\n");
}

TEST_F(DosCommands, TheCaptureFileIsMadeFreshForEachCommand) {
  // true prints nothing, so an empty report shows the stale text was not read; printf's CR LF
  // output then comes back as two lines without their CRs.
  node.Put("TMP/#KTB/#DOSOUT.KTB", "stale output\r\n");
  EXPECT_EQ(RunLine(cmd::Dos, "Dos", "true"), Lines{});
  EXPECT_EQ(RunLine(cmd::Dos, "Dos", "printf 'a\\r\\nb\\r\\n'"), (Lines{"a", "b"}));
}

TEST_F(DosCommands, WithoutAWorkDirectoryNothingIsCaptured) {
  node.settings.workDir.clear();
  // Clearing workDir after Open takes effect on the next command, which fails with another SWAP
  // code and runs nothing.
  EXPECT_EQ(RunLine(cmd::Dos, "Dos", "touch RAN"), (Lines{" !!! SWAP failure: 0602h", " Can't open file !"}));
  EXPECT_FALSE(node.Exists("RAN"));
}

TEST_F(DosCommands, BatchSaysEachLineBeforeItsOutput) {
  // Each line is said before its output; MBatch says the lines but none of their output.
  EXPECT_EQ(RunBlock(cmd::Batch, "Batch", "echo one\recho two\rexit 2\r"),
            (Lines{"echo one", "one", "echo two", "two", "exit 2", " !!! DOS failure: No such file or directory"}));
  EXPECT_EQ(RunBlock(cmd::MBatch, "MBatch", "touch A\rtouch B\r"), (Lines{"touch A", "touch B"}));
  EXPECT_TRUE(node.Exists("A"));
  EXPECT_TRUE(node.Exists("B"));
}

TEST_F(DosCommands, BatchStopsWhenTheReportIsCut) {
  Line line(node.run(), sysop, 0);
  line.Word("Batch");
  // The 2000 lines from seq cut the report; Batch then returns true and never runs the touch line.
  line.ctx().dataBlock = "seq 1 2000\rtouch RAN\r";
  EXPECT_TRUE(cmd::Batch(line.ctx()));
  EXPECT_TRUE(node.run().report.cut());
  EXPECT_FALSE(node.Exists("RAN"));
}

TEST_F(DosCommands, TheConsoleIsLentToTheCommandAndDrawnAgain) {
  auto owned = std::make_unique<MemoryScreen>();
  MemoryScreen* screen = owned.get();
  // The console owns the screen now; the raw pointer only reads its refresh count and suspended
  // state after the command.
  OpenConsole(std::move(owned), 12, 30);
  const int refreshes = screen->refreshes();
  RunLine(cmd::MDos, "MDos", "true");
  EXPECT_FALSE(screen->suspended());
  EXPECT_GT(screen->refreshes(), refreshes);
  CloseConsole(false);
}

}  // namespace
}  // namespace ktb::testing
