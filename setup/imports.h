// Taking file areas over from other programs, from ktbsetup's command line: TICKIN reads
// the configuration text of the TICK file-echo processor (areas with their links), LORAIN
// the binary file-area file of the Lora BBS (one area per used record, and one more for
// a record's upload directory). Both only add areas: a tag AREAS.KTB holds already is
// left as it is. Progress goes out as plain lines.
//
// TICK configuration, read as DOS text; each line is split into words at blanks:
//   ; ...                     a comment
//   AREA <directory> <tag>    an area (the keyword in any case); its links follow
//   <address> <pwd> <flags>   a link of the current area (the first word starts with a
//                             digit); the flags keep the letters of "CIDHTS&*0123456789"
//                             (each once when the repeats would not fit the link)
// Other lines are not TICK's areas or links and are passed over. Lines longer than
// kTickLineMax, lines holding control characters, and AREA or link lines without exactly
// three words are reported and skipped; the link lines after a skipped AREA line are
// skipped too (they would belong to an area that was not taken).
//
// Lora's file-area file: records of kLoraRecordSize bytes, read up to the end or a short
// record (lora_layout below). A record whose description is empty or whose area number is
// 0 is unused.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "config/areas.h"

namespace ktb {

constexpr size_t kTickLineMax = 199;
constexpr size_t kLoraRecordSize = 640;

namespace lora_layout {
// NUL-terminated texts, of which at most `taken` characters are read.
struct LoraText {
  size_t offset;
  size_t taken;
};
constexpr LoraText kDescription{0, 42};
constexpr size_t kAreaNumber = 70;  // u16; 0: unused
constexpr LoraText kUploadDirectory{72, 44};
constexpr LoraText kDirectory{112, 44};
constexpr LoraText kShortName{235, 20};
}  // namespace lora_layout

using ImportPrint = std::function<void(std::string_view)>;

// False (after "File not found !") when the file cannot be read; nothing changes then.
bool ImportTickConfig(AreaList& areas, int mainZone, std::string_view fileName,
                      const ImportPrint& print);
bool ImportLoraAreas(AreaList& areas, std::string_view fileName, const ImportPrint& print);

// One area "$tag,directory,description,255,N,I,0" unless the tag exists; commas of the
// description become blanks. True when the area was added.
bool AddImportedArea(AreaList& areas, std::string_view tag, std::string_view directory,
                     std::string description, const ImportPrint& print);

// The tag of a Lora area: the short name upper-cased with single blanks made "_", or
// "AREA<number>" when that is empty; cut to what a tag holds.
std::string LoraAreaTag(std::string_view shortName, unsigned areaNumber);

}  // namespace ktb
