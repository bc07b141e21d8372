/*
 * Moves a release record to and from its 56-byte on-disk form at the release_layout offsets, and
 * adds held-back files to FRELEASE.KTB. AddReleaseRecord checks the field widths, fills the
 * inherited record buffer, and then lets ReplaceOrAdd either overwrite a live record of the same
 * file name or add a new one.
 */
#include "config/releases.h"

#include "platform/ascii.h"
#include "platform/bytes.h"

namespace ktb {
namespace {

using namespace release_layout;

}  // namespace

// The buffer arrives zero-filled, so the bytes after a short text and any unwritten byte stay
// zero.
void ReleaseRecord::Encode(uint8_t* bytes) const {
  PutTextField(bytes, kFileName, fileName);
  PutTextField(bytes, kReplaces, replaces);
  PutTextField(bytes, kArea, area);
  PutI32(bytes + kReleaseTime, releaseTime);
  PutU8(bytes + kState, static_cast<uint8_t>(state));
}

void ReleaseRecord::Decode(const uint8_t* bytes) {
  fileName = GetTextField(bytes, kFileName);
  replaces = GetTextField(bytes, kReplaces);
  area = GetTextField(bytes, kArea);
  releaseTime = GetI32(bytes + kReleaseTime);
  // Any byte other than 'D' reads back as a live record, because IsDeleted tests only for 'D'.
  state = static_cast<char>(GetU8(bytes + kState));
}

ReleaseList::ReleaseList(std::string_view dir)
    : RecordListOf(ListFilePath(dir, "FRELEASE.KTB"), kReleaseRecordSize) { Open(); }
ReleaseList::~ReleaseList() = default;

int ReleaseList::AddReleaseRecord(std::string_view fileName, std::string_view areaTag,
                                  std::string_view replaces, int32_t releaseTime) {
  // The widths are checked before rec_ is touched, so a refused call leaves the buffer as it was.
  if (!kFileName.Fits(fileName) || !kReplaces.Fits(replaces) || !kArea.Fits(areaTag)) {
    return kReleaseTooLong;
  }
  rec_ = ReleaseRecord{ToUpperAscii(fileName), std::string(replaces), std::string(areaTag),
                       releaseTime, 'N'};
  // The file names are compared without regard to case; the stored name is upper-case anyway.
  return ReplaceOrAdd([](const ReleaseRecord& stored, const ReleaseRecord& wanted) {
    return EqualsNoCase(stored.fileName, wanted.fileName);
  });
}

}  // namespace ktb
