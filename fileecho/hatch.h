// Hatching: putting a file that already lies in a file area into the area's file echo.
// A TIC is built for it from scratch (its description from the area's description list
// unless one is given) and the file goes to the area's links exactly as the FileRouter
// sends on an imported file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ktb {

class ConfigFiles;
struct RunMail;
struct RunSettings;
struct DescriptionEntry;

// HatchFile results.
constexpr int kHatched = 0;
constexpr int kHatchFailed = -1;

// Description lines of a hatched TIC are wrapped at this width; Desc holds at most
// kHatchDescMax characters of them.
constexpr int kHatchWrapWidth = 80;
constexpr size_t kHatchDescMax = 240;
constexpr std::string_view kDescriptionNotFound = " !Description not found!";

// What one hatch needs; empty texts and a zero release mean the item is absent.
struct HatchOrder {
  std::string path;         // the file: area directory and name
  std::string areaTag;      // an existing area
  std::string replaces;     // a plain name or wildcard pattern in the area
  int64_t release = 0;      // seconds since 1970
  std::string log;          // one Log line for the TIC
  std::string description;  // Desc; empty: from the area's description list
};

// Hatches the file: kHatched, or kHatchFailed when the path does not name exactly one
// existing file, Replaces is not a plain pattern, or the file cannot be read. Only a
// hatch that goes out is recorded against dupes and queued for announcement.
int HatchFile(ConfigFiles& config, const RunSettings& settings, RunMail& mail, const HatchOrder& order);

// Desc and LDesc of a description list entry: the text with normalised blanks, wrapped
// at 80 columns; Desc is the wrapped lines joined by blanks (at most 240 characters, the
// not-found text when empty), LDesc the wrapped lines when there are several.
struct HatchDescription {
  std::string desc;
  std::vector<std::string> longDescription;
};
HatchDescription DescribeFromEntry(const DescriptionEntry& entry);

// A release date typed by the sysop ("24-12-94", "24-12-1994"): 0 unless the text starts
// with a nonzero number, otherwise midnight of that day in local time as seconds since
// 1970 (the convention of a TIC's Release); -1 for a date that does not exist.
int64_t ReleaseTimeOf(std::string_view text);

}  // namespace ktb
