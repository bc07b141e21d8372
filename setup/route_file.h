// Route a file: from the files of an area's directory the sysop picks one, sees its
// description, may fill in what the hatched TIC should carry (the files it replaces, a
// release date, a log line, a new description), and leaves a hatch request (*.KTR) in the
// node directory that the next ktb run carries out. Several files can be hatched in one
// visit; the file list keeps its selection.
#pragma once

#include <cstddef>
#include <cstdint>

#include "setup/setup_files.h"
#include "setup/ui.h"

namespace ktb {

// The longest file name a hatch request can carry (ktb looks up an 8.3 name).
constexpr size_t kRoutableNameMax = 12;

// The dialog on the area at that position of AREAS.KTB; nothing happens for a position
// that holds no area or an area without a directory.
void RouteFile(Ui& ui, SetupFiles& files, int areaPosition);

// The clock value of a new request's name: after a pause of 100 ms (so that two requests
// made one after the other get different values), the monotonic clock in hundredths of a
// second, its low 16 bits.
uint16_t HatchClockValue();

}  // namespace ktb
