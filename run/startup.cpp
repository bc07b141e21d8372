// Start-up: the node directory's configuration, the values derived for this run, the
// new-day decision and the first log line.
#include <cstdio>
#include <new>
#include <string>

#include "config/config_files.h"
#include "config/general_config.h"
#include "config/script.h"
#include "platform/dir.h"
#include "platform/path.h"
#include "platform/system.h"
#include "run/cycle.h"
#include "log/log.h"
#include "run/utility.h"

namespace ktb {
namespace {

// Default zone when the main address yields no non-zero zone.
constexpr int kInitialZone = 2;

void OpenRecordFiles(RunState& state) {
  try {
    state.config = std::make_unique<ConfigFiles>();
  } catch (const std::bad_alloc&) {
    FatalError(0, 2);
  }
}

void MakeWorkDirectory(RunState& state, const GeneralConfig& g) {
  RunSettings& s = state.settings;
  // An empty, "*" or root WorkDisk is replaced by TMP under the program directory. For example, ""
  // with "/node/" gives "/node/TMP", while "/tmp" stays "/tmp" and is not created here.
  s.workDisk = ChooseWorkDisk(g.WorkDisk, s.programDir);
  // Only the replacement is made here; a configured WorkDisk is the sysop's to create.
  if (s.workDisk != ToSlashes(g.WorkDisk)) MakeDirectory(s.workDisk);
  // The work directory is #KTB under the work disk, e.g. "/tmp" gives "/tmp/#KTB/", and is made on
  // each start-up.
  s.workDir = WorkDirectoryOf(s.workDisk);
  MakeDirectory(s.workDir);
}

void ParseMainAddress(RunState& state, const GeneralConfig& g) {
  int& zone = state.settings.defaultZone;
  address& main = state.mail.mainAddress;
  zone = kInitialZone;
  // Example: an address with zone 1 sets the default zone to 1. One that fails to parse or has
  // zone 0 leaves 2.
  if (ParseAddressWithZone(main, g.Address, zone) && main.zone != 0) zone = main.zone;
}

void PrintBanner(const GeneralConfig& g) {
  std::printf("\n");
  for (const std::string& line : BannerLines()) std::printf("%s\n", line.c_str());
  std::printf("\n");
  std::printf("KTB (%s) working on %s (%s)\n", g.Sysop.c_str(), g.Owner.c_str(),
              g.Address.c_str());
  std::fflush(stdout);
}

// Today, the new-day flag and LastRun. A utility run only looks: a nightly "ktb EXPORT"
// must not use up the day's reindexing, InfoNet and AutoPack.
void DecideNewDay(RunState& state) {
  GeneralList& general = state.config->general();
  // today is stored in the run settings before the comparison, and only its date fields decide a
  // new day.
  const DateStamp& today = state.settings.today = DateStampNow();
  state.newDay = IsNewDay(general.record().LastRun, today);
  if (state.mode == RunMode::kUtility) return;
  // LastRun is kept in record 0 of the general list and written back at once, so the next run
  // compares against this one.
  general.record().LastRun = today;
  general.WriteRecord(0);
}

void LogRunStart(const RunState& state) {
  LogLine(FormatText("+ KTB V%s activity start (%ldKb available memory)",
                     std::string(kVersionText).c_str(), AvailableMemoryKb()));
  for (const std::string& m : state.config->StateMessages()) LogLine(m);
}

}  // namespace

// Only a single "/Q" or "/q" selects quiet. An empty first argument, "/QQ", or "/Q" followed by
// more arguments all make a utility run.
RunMode SelectMode(const std::vector<std::string>& args) {
  if (args.empty()) return RunMode::kNormal;
  if (args.size() == 1 && (args[0] == "/Q" || args[0] == "/q")) return RunMode::kQuiet;
  return RunMode::kUtility;
}

bool IsNewDay(const DateStamp& lastRun, const DateStamp& today) {
  return lastRun.day != today.day || lastRun.month != today.month || lastRun.year != today.year;
}

// A setting counts only when longer than two characters, so "*" or "ab" is ignored. DBridge is
// checked second and wins when both are set. path is cleared first, so it is empty for
// kOutboundNone.
char OutboundKindOf(std::string_view binkley, std::string_view dbridge, std::string& path) {
  char kind = kOutboundNone;
  path.clear();
  if (binkley.size() > 2) {
    kind = kOutboundBinkley;
    path = ToSlashes(binkley);
  }
  if (dbridge.size() > 2) {
    kind = kOutboundDBridge;
    path = ToSlashes(dbridge);
  }
  return kind;
}

// The configuration must exist before its general record is read, and the log path and level are
// set before the first LogLine in LogRunStart.
void StartUp(RunState& state) {
  OpenRecordFiles(state);
  const GeneralConfig& g = state.config->general().record();
  MakeWorkDirectory(state, g);
  RunSettings& s = state.settings;
  s.logPath = LogPathOf(g.LogFile, s.programDir);
  SetLogPath(s.logPath);
  SetLogLevel(g.LogLevel);
  ParseMainAddress(state, g);
  s.netmailPath = StripTrailingSeparators(ToSlashes(g.MailPath));
  PrintBanner(g);
  state.mail.outboundKind = OutboundKindOf(g.Binkley, g.DBridge, state.mail.outboundPath);
  s.fileAreas.listName = g.LstName;
  s.fileAreas.style =
      DeriveDescriptionStyle(g.AddCounter, g.DCountForm, g.FBBSType, g.FBBSIndent);
  // quiet mirrors the mode for the cycle's InfoNet rule; DecideNewDay below reads only the mode.
  state.quiet = state.mode == RunMode::kQuiet;
  DecideNewDay(state);
  LogRunStart(state);
}

}  // namespace ktb
