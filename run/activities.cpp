// The activities and utility words this program has. Each subsystem that provides a run
// activity or a utility word fills its slot here when it becomes part of the program.
#include "run/activities.h"

#include <memory>

namespace ktb {

struct NetmailRun;
// run/netmail_activities.cpp: the netmail base, the scan and the message loop.
std::shared_ptr<std::unique_ptr<NetmailRun>> AddNetmailActivities(RunActivities& activities);
// run/fileecho_activities.cpp: the old-TIC purge and the FileRouter.
void AddFileEchoActivities(RunActivities& activities);

RunActivities BuiltActivities() {
  RunActivities activities;
  AddNetmailActivities(activities);
  AddFileEchoActivities(activities);
  return activities;
}

UtilityWords BuiltUtilityWords() { return UtilityWords{}; }

}  // namespace ktb
