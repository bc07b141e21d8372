/*
 * Tests the path and file helpers against real scratch directories. They cover classifying a path
 * as directory, file or neither, taking its directory part, and trimming or adding trailing
 * separators. They also cover sizing matched files, writing the auto-created marker line,
 * appending CRLF lines to text files, and handing out unique TIC file names. Lookups go by name
 * regardless of case and accept either slash, as the mixed-case paths in each table show.
 * Base36Value, TicName and LooksLikeTicName recompute the naming scheme, so the NewTicName tests
 * can predict exact names.
 */
#include "config/files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

#include "config/address.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

TEST(PathKind, DirectoriesFilesAndWildcards) {
  ScratchDir dir;
  fs::create_directory(dir / "Files");
  dir.Put("Files/A.ZIP", "x");
  const std::pair<std::string, int> cases[] = {
      {dir.path(), 2},
      {dir / "Files", 2},
      {dir / "FILES", 2},
      {dir / "files/", 2},
      {dir / "files\\", 2},
      {dir / "files//", 2},
      {dir / "files/a.zip", 1},
      {dir / "FILES\\A.ZIP", 1},
      {dir / "files/*.ZIP", 0},
      {dir / "files/A.ZI?", 0},
      {dir / "missing", 0},
      {dir / "files/missing.zip", 0},
      {"/", 2},
      {"", 0},
  };
  // 2 means an existing directory, 1 an existing file, and 0 everything else, including wildcards,
  // missing paths and the empty string.
  for (const auto& [path, kind] : cases) EXPECT_EQ(PathKind(path), kind) << path;
}

TEST(PathDirectory, Table) {
  ScratchDir dir;
  fs::create_directory(dir / "Files");
  const std::pair<std::string, std::string> cases[] = {
      {dir / "Files", dir / "Files"},
      {dir / "files/*.ZIP", dir / "files/"},
      {dir / "Files/missing.zip", dir / "Files/"},
      {dir / "Files\\Sub\\*.*", dir / "Files/Sub/"},
      {"name.zip", "./"},
      {"*.*", "./"},
  };
  // An existing directory comes back as given; otherwise the text up to the last separator is kept
  // with backslashes turned into slashes, or ./ when there is no separator.
  for (const auto& [in, out] : cases) EXPECT_EQ(PathDirectory(in), out) << in;
}

TEST(TrailingSeparators, BothSeparatorsNeverTheRoot) {
  const std::pair<const char*, const char*> strip[] = {
      {"a/b//", "a/b"}, {"a\\b\\", "a/b"}, {"/", "/"}, {"//", "/"}, {"\\", "/"}, {"a", "a"}};
  // Stripping never removes the root: a path made only of separators becomes a single slash.
  for (auto [in, out] : strip) EXPECT_EQ(StripTrailingBackslash(in), out) << in;
  const std::pair<const char*, const char*> with[] = {
      {"a/b", "a/b/"}, {"a/b///", "a/b/"}, {"a\\b\\", "a/b/"}, {"/", "/"}, {"", ""}};
  // Adding a separator leaves an empty path empty rather than turning it into the root.
  for (auto [in, out] : with) EXPECT_EQ(WithTrailingBackslash(in), out) << in;
}

TEST(FileSizeOf, FirstMatchingFile) {
  ScratchDir dir;
  dir.Put("B.ZIP", std::string(300, 'b'));
  dir.Put("a.zip", std::string(1234, 'a'));
  fs::create_directory(dir / "SUB");
  EXPECT_EQ(FileSizeOf(dir / "A.ZIP"), 1234u);
  EXPECT_EQ(FileSizeOf(dir / "*.ZIP"), 1234u);  // sorted by upper-cased name
  EXPECT_EQ(FileSizeOf(dir / "B.*"), 300u);
  EXPECT_EQ(FileSizeOf(dir / "C.ZIP"), 0u);
  EXPECT_EQ(FileSizeOf(dir / "SUB"), 0u);
  EXPECT_EQ(FileSizeOf(dir.path()), 0u);
}

TEST(FilesKilobytes, SumRoundedDownAtLeastOne) {
  ScratchDir dir;
  dir.Put("ONE.ZIP", std::string(1000, 'x'));
  dir.Put("TWO.ZIP", std::string(2100, 'x'));
  dir.Put("EMPTY.TXT", "");
  dir.Put("SMALL.TXT", "abc");
  // The 1000- and 2100-byte archives give 3100 bytes, which is 3 kilobytes after rounding down; a
  // single empty matching file still counts as 1, and no match gives 0.
  EXPECT_EQ(FilesKilobytes(dir / "*.zip"), 3);  // 3100 / 1024
  EXPECT_EQ(FilesKilobytes(dir / "ONE.ZIP"), 1);
  EXPECT_EQ(FilesKilobytes(dir / "EMPTY.TXT"), 1);
  EXPECT_EQ(FilesKilobytes(dir / "*.ARJ"), 0);
  EXPECT_EQ(FilesKilobytes(dir / "*.*"), 3);  // 3103 / 1024
}

TEST(CreateAutoFile, WritesTheLineWithCrLfAndTruncates) {
  ScratchDir dir;
  dir.Put("AREAS.BBS", std::string(500, 'z'));
  // areas.bbs finds the existing AREAS.BBS, whose 500 bytes are replaced by the single line; a
  // missing directory makes the call fail.
  ASSERT_TRUE(CreateAutoFile(dir / "areas.bbs"));
  EXPECT_EQ(dir.Get("AREAS.BBS"), "    ; File automatically created by KTB\r\n");
  ASSERT_TRUE(CreateAutoFile(dir / "NEW.CFG"));
  EXPECT_EQ(dir.Get("NEW.CFG"), "    ; File automatically created by KTB\r\n");
  EXPECT_FALSE(CreateAutoFile(dir / "nodir/X.CFG"));
}

TEST(AppendTextLine, RepairsEndAndTruncates) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
  };
  const std::string z(1, '\x1A');
  const std::string nul(1, '\0');
  const Case cases[] = {
      {"eof mark after text", "xyz" + z, "xyz\r\nnew\r\n"},
      {"missing line end", "xyz", "xyz\r\nnew\r\n"},
      {"empty file", "", "new\r\n"},
      {"complete line", "line\r\n", "line\r\nnew\r\n"},
      {"line then eof mark", "line\r\n" + z, "line\r\nnew\r\n"},
      {"marks and NULs", "line\r\n" + z + nul + nul + z, "line\r\nnew\r\n"},
      {"bare LF", "line\n", "line\nnew\r\n"},
      {"only eof marks", z + z, "new\r\n"},
      {"UTF-8 last character", "/files/caf\xC3\xA9", "/files/caf\xC3\xA9\r\nnew\r\n"},
      {"CP437 last character", "CAF\x82" + z, "CAF\x82\r\nnew\r\n"},
      {"tab at the end", "a\t", "a\t\r\nnew\r\n"},
      {"long tail beyond one read block", "a\r\n" + std::string(9000, '\0') + z,
       "a\r\nnew\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    dir.Put("FLOW.LO", c.before);
    ASSERT_TRUE(AppendTextLine(dir / "FLOW.LO", "new"));
    EXPECT_EQ(dir.Get("FLOW.LO"), c.after);
  }
}

TEST(AppendTextLine, CreatesMissingFileAndFindsExistingByCase) {
  ScratchDir dir;
  // An empty line only creates the file and adds no CRLF.
  ASSERT_TRUE(AppendTextLine(dir / "NEW.LO", ""));
  EXPECT_TRUE(fs::exists(dir / "NEW.LO"));
  EXPECT_EQ(dir.Get("NEW.LO"), "");
  ASSERT_TRUE(AppendTextLine(dir / "OTHER.LO", "^/files/a.zip"));
  EXPECT_EQ(dir.Get("OTHER.LO"), "^/files/a.zip\r\n");
  dir.Put("Mixed.Lo", "first\r\n");
  ASSERT_TRUE(AppendTextLine(dir / "MIXED.LO", "second"));
  EXPECT_EQ(dir.Get("Mixed.Lo"), "first\r\nsecond\r\n");
  EXPECT_FALSE(AppendTextLine(dir / "nodir/X.LO", "x"));
}

uint32_t Base36Value(const std::string& five) {
  uint32_t v = 0;
  // Digits 0-9 come first, then A-Z, read with the most significant digit first.
  for (char c : five) v = v * 36 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'A' + 10);
  return v;
}

// 36 to the fifth power, 60466176, is the number of distinct five-digit base-36 names.
constexpr uint32_t kFiveDigits = 36u * 36 * 36 * 36 * 36;

std::string TicName(uint32_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string s(5, '0');
  // Reducing modulo five digits makes counting past ZZZZZ wrap round to 00000 instead of needing a
  // sixth digit.
  v %= kFiveDigits;
  for (int i = 4; i >= 0; --i, v /= 36) s[static_cast<size_t>(i)] = kDigits[v % 36];
  return "KTB" + s + ".TIC";
}

bool LooksLikeTicName(const std::string& name) {
  if (name.size() != 12 || name.rfind("KTB", 0) != 0 || name.substr(8) != ".TIC") return false;
  for (size_t i = 3; i < 8; ++i)
    if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'A' && name[i] <= 'Z'))) return false;
  return true;
}

TEST(NewTicName, FirstNameComesFromClockAndAddress) {
  // Runs in a fresh process so that this is the first name handed out.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::time_t before = std::time(nullptr);
        std::string name = NewTicName("2:332/100.5", 2);
        std::time_t after = std::time(nullptr);
        uint32_t x = 2u ^ 332u ^ 100u ^ 5u;
        uint32_t got = Base36Value(name.substr(3, 5));
        bool match = false;
        for (std::time_t t = before; t <= after; ++t)
          match = match || got == ((static_cast<uint32_t>(t) ^ (x << 16)) % kFiveDigits);
        std::exit(match && LooksLikeTicName(name) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(NewTicName, CountsUpInBaseThirtySix) {
  std::string first = NewTicName("2:332/100", 2);
  ASSERT_TRUE(LooksLikeTicName(first)) << first;
  std::string second = NewTicName("2:332/100", 2);
  ASSERT_TRUE(LooksLikeTicName(second)) << second;
  // Each later name is the previous five-digit value plus one.
  EXPECT_EQ(second, TicName(Base36Value(first.substr(3, 5)) + 1));
}

TEST(NewTicName, SkipsNamesThatExistInTheDirectory) {
  ScratchDir dir;
  uint32_t last = Base36Value(NewTicName("2:332/100", 2).substr(3, 5));
  // The next two names are taken (one of them in another case).
  std::string taken1 = TicName(last + 1);
  std::string taken2 = TicName(last + 2);
  for (char& c : taken2) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  dir.Put(taken1, "pending");
  dir.Put(taken2, "pending");
  // Names last+1 and last+2 already exist, the second in lower case, so both are skipped and
  // last+3 is handed out; the next call continues from there.
  EXPECT_EQ(NewTicName("2:332/100", 2, dir.path()), TicName(last + 3));
  EXPECT_EQ(NewTicName("2:332/100", 2, dir.path()), TicName(last + 4));
  // A skipped file keeps its contents.
  EXPECT_EQ(dir.Get(taken1), "pending");
}

}  // namespace
}  // namespace ktb
