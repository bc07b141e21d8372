// *.TIC files: the small DOS text file that travels with every file of a file echo.
//
// One statement per line: a keyword (compared without regard to case), one blank or ':',
// the value. The keywords this system reads, in table order:
//   Area Release Replaces File Desc Size Date Crc Origin From Created SeenBy App Path Pw
//   Author Log To LDesc
// Lines with other keywords are kept whole and in order and written back after the
// seen-bys. Written files have CR LF line ends, in this order: Area, File, Replaces,
// Release, Size, Date, Crc, Author, Pw, Created, Origin, From, Desc, LDesc..., Log...,
// App..., Path..., Seenby..., the other lines. Zero numbers and empty texts are left out,
// except Origin and From; To is never written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/address.h"
#include "config/address_list.h"

namespace ktb {

// Field limits: values longer than these are cut once the whole line has been read.
constexpr size_t kTicAreaMax = 31;
constexpr size_t kTicPasswordMax = 31;
constexpr size_t kTicTextMax = 255;  // File, Replaces, Created, Author, To
// Words of a SeenBy value longer than this are cut.
constexpr size_t kTicSeenByWordMax = 63;
// A tiny seen-by line is written once it has grown beyond this many characters.
constexpr size_t kTinySeenByLineMax = 70;

struct TicFile {
  explicit TicFile(int defaultZone = 2, std::string timeZone = {})
      : defaultZone(defaultZone), timeZone(std::move(timeZone)) {}

  // Kept by Clear: the zone of addresses written without one, and the text appended to
  // Path lines (the TimeZone setting).
  int defaultZone;
  std::string timeZone;

  std::string area;         // upper case
  std::string file;         // upper case
  std::string replaces;     // upper case
  std::string description;  // Desc lines joined with blanks, spaces normalised
  int64_t release = 0;      // seconds since 1970; 0 none
  int64_t size = 0;
  int64_t date = 0;
  uint32_t crc = 0;
  address origin;
  address from;
  std::string created;
  AddressList seenBy;
  std::vector<std::string> apps;
  std::vector<std::string> paths;
  std::string password;
  std::string author;
  std::vector<std::string> logs;
  std::string to;
  std::vector<std::string> longDescription;  // one entry per LDesc line
  std::vector<std::string> others;           // lines with keywords not in the table

  // Empties every text and list and zeroes the numbers; keeps defaultZone and timeZone.
  void Clear();
};

// Clears the record and fills it from the file; false when it cannot be opened.
bool ReadTic(TicFile& tic, std::string_view path);
// The same from lines already read (without line ends).
void ParseTicLines(TicFile& tic, const std::vector<std::string>& lines);

// The file's bytes; tinySeenBy packs the seen-bys relative to each other.
std::string RenderTic(const TicFile& tic, bool tinySeenBy);
// Creates (or empties) the file and writes the TIC: 0, or -1 when it cannot be written.
int WriteTic(const TicFile& tic, std::string_view path, bool tinySeenBy);

// Appends this system's Path line: "%s %ld %s" with the full address, the time in seconds
// since 1970 and the local time as the C library's time text, then the time zone.
void AddPath(TicFile& tic, const address& a);
// An address stands at the start of a Path line (zone 0 matches any zone).
bool PathContains(const TicFile& tic, const address& a);
void SeenByAdd(TicFile& tic, const address& a);
bool SeenByContains(const TicFile& tic, const address& a);

// The rule every user of a TIC's File and Replaces applies before the name touches a
// directory: one plain name inside the directory it is meant for (not empty, not "." or
// "..", no separator, no ':', no control characters). File names one file, so it holds
// no wildcards either; Replaces may (NODEDIFF.*).
bool IsPlainFileName(std::string_view name);
bool IsPlainFilePattern(std::string_view pattern);

}  // namespace ktb
