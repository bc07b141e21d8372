// The activities and utility words this program has. Each subsystem that provides a run
// activity or a utility word fills its slot here when it becomes part of the program.
#include "run/activities.h"

namespace ktb {

RunActivities BuiltActivities() { return RunActivities{}; }

UtilityWords BuiltUtilityWords() { return UtilityWords{}; }

}  // namespace ktb
