// The activities and utility words this program has. Each subsystem that provides a run
// activity or a utility word fills its slot here when it becomes part of the program.
#include "run/activities.h"

#include "run/utility.h"

#include <memory>

namespace ktb {

struct NetmailRun;
// run/netmail_activities.cpp: the netmail base, the scan and the message loop.
std::shared_ptr<std::unique_ptr<NetmailRun>> AddNetmailActivities(RunActivities& activities);
// run/fileecho_activities.cpp: NewRoute, the old-TIC purge, the pre-release, the FileRouter
// and FileTrack.
void AddFileEchoActivities(RunActivities& activities);
// run/infonet_activities.cpp: the InfoNet areas, answered through the netmail robot.
void AddInfoNetActivities(RunActivities& activities, std::shared_ptr<std::unique_ptr<NetmailRun>> netmail);

RunActivities BuiltActivities() {
  RunActivities activities;
  auto netmail = AddNetmailActivities(activities);
  AddFileEchoActivities(activities);
  AddInfoNetActivities(activities, netmail);
  return activities;
}

UtilityWords BuiltUtilityWords() {
  UtilityWords words;
  words.track = ListTrackRecords;
  words.release = ListReleaseRecords;
  words.route = RouteUtility;
  return words;
}

}  // namespace ktb
