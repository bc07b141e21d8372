/*
 * Queues one announcement of a placed file for each live InfoNet record whose groups contain the
 * area's group letter. A queueing failure is logged, and the loop carries on with the next record.
 */
#include "fileecho/announce.h"

#include <string>

#include "config/config_files.h"
#include "config/record_fields.h"
#include "log/log.h"

namespace ktb {

int AddAnnouncements(ConfigFiles& config, std::string_view fileName, std::string_view areaTag,
                     char group) {
  InfoNetList& infoNet = config.infoNet();
  AnnounceList& queue = config.announcements();
  int queued = 0;
  for (int i = 0; i < infoNet.RecordCount(); ++i) {
    if (infoNet.ReadRecord(i) < 0 || infoNet.IsDeleted()) continue;
    // A '\0' group matches no record, so nothing is queued and 0 is returned.
    if (group == '\0' || infoNet.record().groups.find(group) == std::string::npos) continue;
    const std::string name = infoNet.record().name;
    const int rc = queue.AddAnnouncement(fileName, areaTag, name);
    if (rc >= 0) {
      ++queued;
    } else {
      // The name is copied so that c_str gives a terminated string.
      const std::string file(fileName);
      LogLine(FormatText(" ! Can't queue the announcement of %s in %s !", file.c_str(), name.c_str()));
    }
  }
  return queued;
}

}  // namespace ktb
