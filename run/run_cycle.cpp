// The activities of a normal or quiet run, in their fixed order.
#include <string>

#include "config/announcements.h"
#include "config/areas.h"
#include "config/commands.h"
#include "config/config_files.h"
#include "config/general_config.h"
#include "config/infonet_areas.h"
#include "config/macros.h"
#include "config/record_fields.h"
#include "config/script.h"
#include "config/texts.h"
#include "config/users.h"
#include "platform/screen.h"
#include "platform/system.h"
#include "log/console.h"
#include "run/cycle.h"
#include "log/log.h"

namespace ktb {
namespace {

// Built once from kVersionText and used in the main window's title and in its first line.
const std::string kVersion(kVersionText);

// Only on a terminal: under cron or a mailer event the console stays closed and the log
// holds everything.
void OpenConsoleWindows(const RunState& state) {
  if (!state.consoleOnTerminal) return;
  std::unique_ptr<Screen> screen = OpenTerminalScreen();
  // With no screen or no active console the function just returns, and the cycle goes on without
  // windows.
  if (!screen) return;
  OpenConsole(std::move(screen), kDividerRow, kDividerColumn);
  ConsoleWindows* console = ActiveConsole();
  if (!console) return;
  console->SetTitle(kConsoleMain, " KTB V" + kVersion + " ");
  console->SetTitle(kConsoleReport, " Report window ");
  console->SetTitle(kConsoleLog, " Log window ");
  // The owner, address and sysop lines come from the general configuration's current record.
  const GeneralConfig& g = state.config->general().record();
  ConsoleLine(kConsoleMain, "KTB V" + kVersion);
  ConsoleLine(kConsoleMain, FormatText("%s (%s)", g.Owner.c_str(), g.Address.c_str()));
  ConsoleLine(kConsoleMain, "Sysop: " + g.Sysop);
}

// Rebuilds the index of each of the nine record lists. The cycle calls it only on a new day, after
// the packet purge and before the netmail scan.
void DailyReindexing(RunState& state) {
  LogLine("Daily reindexing...");
  ConfigFiles& c = *state.config;
  RecordList* lists[] = {&c.users(), &c.areas(), &c.macros(), &c.texts(), &c.commands(),
                         &c.fileTrack(), &c.release(), &c.infoNet(), &c.announcements()};
  for (RecordList* list : lists) list->RebuildIndex();
}

// Each step runs only if its activity is set. Release also needs hasReleaseRecords to be set and
// to answer true, while fileRouter runs whenever it is set. The purge's count is logged only when
// above zero, so deleting 0 files leaves no line.
void FileRouterSteps(RunState& state, const RunActivities& a) {
  if (a.oldTicPurge) {
    const int deleted = a.oldTicPurge(state);
    if (deleted > 0) LogLine(FormatText("FileRouter: deleted %d old .TIC files !", deleted));
  }
  if (a.release && a.hasReleaseRecords && a.hasReleaseRecords(state)) a.release(state);
  if (a.fileRouter) a.fileRouter(state);
}

// InfoNet 'A' runs on each normal run but never in quiet mode, and 'D' runs on a new day in either
// mode. Any other value never runs. Example: 'D', quiet, new day gives true; 'A', quiet gives
// false.
bool InfoNetDue(const RunState& state) {
  const char infoNet = state.config->general().record().InfoNet;
  return (!state.quiet && infoNet == 'A') || (infoNet == 'D' && state.newDay);
}

void InfoNetAreas(RunState& state, const RunActivities& a) {
  InfoNetList& areas = state.config->infoNet();
  for (int i = 0; i < areas.RecordCount(); ++i) {
    // A record that fails to read or is marked deleted is skipped, but the index still counts it,
    // so the activity gets each area's position in the list.
    if (areas.ReadRecord(i) < 0 || areas.IsDeleted()) continue;
    a.infoNet(state, i);
  }
  // Compacted once after all areas, even when the list has no records.
  state.config->announcements().Compact();
}

// 'A' packs on each run, quiet or not; 'D' packs only on a new day.
bool AutoPackDue(const RunState& state) {
  const char autoPack = state.config->general().record().AutoPack;
  return autoPack == 'A' || (autoPack == 'D' && state.newDay);
}

}  // namespace

void RunActivitiesInOrder(RunState& state, const RunActivities& a) {
  // The netmail scan and the executed count need normal mode. The InfoNet rule reads state.quiet
  // instead.
  const bool normal = state.mode == RunMode::kNormal;
  OpenConsoleWindows(state);
  // Any activity left unset is skipped, so an empty RunActivities still opens and closes the
  // console and logs the count.
  if (a.openNetmail) a.openNetmail(state);
  if (a.purgePackets) a.purgePackets(state);
  // Reindexing sits after the purge and before the scan, so the scan and every later step run on
  // rebuilt indexes.
  if (state.newDay) DailyReindexing(state);
  if (normal && a.netmailScan) a.netmailScan(state);
  if (a.newRoute) a.newRoute(state);
  if (state.config->general().record().FileRoute == 'Y') FileRouterSteps(state, a);
  if (a.fileTrack && a.hasFileTrackRecords && a.hasFileTrackRecords(state)) {
    ConsoleLine(kConsoleMain, "FileTrack working...");
    a.fileTrack(state);
  }
  if (a.infoNet && InfoNetDue(state)) InfoNetAreas(state, a);
  if (a.messageLoop) a.messageLoop(state);
  if (normal) {
    // Counts the listed messages, not those the message loop handled. With no netmail scan the
    // count is 0.
    const std::string executed =
        FormatText("Executed %d msgs", static_cast<int>(state.messageList.size()));
    LogLine(executed);
    ConsoleLine(kConsoleMain, executed);
  }
  if (a.autoPack && AutoPackDue(state)) a.autoPack(state);
  // The last look at the windows before they close; nobody looks without a terminal.
  if (ConsoleIsOpen() && StdoutIsTerminal()) SleepSeconds(1);
  CloseConsole(true);
}

}  // namespace ktb
