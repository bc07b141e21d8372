// Queueing a file that has just been placed into an area for its announcement in the
// InfoNet areas that announce the area's group (INFANN.KTB, worked off by VavaVor).
#pragma once

#include <string_view>

namespace ktb {

class ConfigFiles;

// One announcement record (state N) for every InfoNet area, in record order, that is not
// deleted and whose groups contain the group letter. Returns the number queued.
int AddAnnouncements(ConfigFiles& config, std::string_view fileName, std::string_view areaTag,
                     char group);

}  // namespace ktb
