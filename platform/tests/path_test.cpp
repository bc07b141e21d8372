#include "platform/path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "platform/ascii.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::MakeDirRaw;
using testing::ScopedChdir;
using testing::ScratchDir;
using testing::WriteRaw;

TEST(PathText, Separators) {
  EXPECT_EQ(ToSlashes("C\\KTB\\files/x"), "C/KTB/files/x");
  EXPECT_EQ(JoinPath("", "a"), "a");
  EXPECT_EQ(JoinPath("dir", "a"), "dir/a");
  EXPECT_EQ(JoinPath("dir/", "a"), "dir/a");
  EXPECT_EQ(JoinPath("dir\\", "a"), "dir\\a");
  EXPECT_EQ(JoinPath("dir/", "/a"), "dir/a");
  EXPECT_EQ(JoinPath("/", "a"), "/a");
}

TEST(PathText, BaseAndDirPart) {
  struct {
    const char* path;
    const char* base;
    const char* dir;
  } cases[] = {
      {"a/b/c.txt", "c.txt", "a/b/"},
      {"a\\b\\c.txt", "c.txt", "a\\b\\"},
      {"c.txt", "c.txt", ""},
      {"a/b/", "", "a/b/"},
      {"/", "", "/"},
      {"/x", "x", "/"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BaseName(c.path), c.base) << c.path;
    EXPECT_EQ(DirPart(c.path), c.dir) << c.path;
  }
}

TEST(PathText, TrailingSeparators) {
  EXPECT_EQ(StripTrailingSeparators("/"), "/");
  EXPECT_EQ(StripTrailingSeparators("//"), "/");
  EXPECT_EQ(StripTrailingSeparators("\\"), "\\");
  EXPECT_EQ(StripTrailingSeparators("a/b//"), "a/b");
  EXPECT_EQ(StripTrailingSeparators("a\\b\\"), "a\\b");
  EXPECT_EQ(StripTrailingSeparators("a"), "a");
  EXPECT_EQ(StripTrailingSeparators(""), "");
  EXPECT_EQ(WithTrailingSeparator("a/b"), "a/b/");
  EXPECT_EQ(WithTrailingSeparator("a/b//"), "a/b/");
  EXPECT_EQ(WithTrailingSeparator("a\\b\\"), "a\\b/");
  EXPECT_EQ(WithTrailingSeparator("/"), "/");
  EXPECT_EQ(WithTrailingSeparator(""), "");  // the current directory, never the root
}

TEST(PathText, Kinds) {
  EXPECT_TRUE(HasWildcard("files/*.zip"));
  EXPECT_TRUE(HasWildcard("a?c"));
  EXPECT_FALSE(HasWildcard("files/a.zip"));
  EXPECT_TRUE(IsAbsolutePath("/etc"));
  EXPECT_TRUE(IsAbsolutePath("\\KTB"));
  EXPECT_FALSE(IsAbsolutePath("etc"));
  EXPECT_FALSE(IsAbsolutePath(""));
}

TEST(PathText, SafeComponent) {
  struct {
    const char* name;
    bool safe;
  } cases[] = {
      {"FILE.ZIP", true},   {"long name.tar.gz", true}, {".hidden", true}, {"\xE9t\xE9", true},
      {"", false},          {".", false},               {"..", false},     {"a/b", false},
      {"..\\x", false},     {"/etc", false},            {"C:", false},     {"a\tb", false},
      {"a\x7f", false},     {"a\nb", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSafeComponent(c.name), c.safe) << c.name;
  EXPECT_FALSE(IsSafeComponent(std::string("a\0b", 3)));
}

// Files/
//   Readme.TXT
//   Sub/Deep.dat
// Dup/ ABC, Abc, abc  (three case variants of one name)
// Only/only.txt
class ResolveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MakeDirRaw(dir_ / "Files");
    WriteRaw(dir_ / "Files/Readme.TXT", "r");
    MakeDirRaw(dir_ / "Files/Sub");
    WriteRaw(dir_ / "Files/Sub/Deep.dat", "d");
    MakeDirRaw(dir_ / "Dup");
    WriteRaw(dir_ / "Dup/abc", "lower");
    WriteRaw(dir_ / "Dup/Abc", "mixed");
    WriteRaw(dir_ / "Dup/ABC", "upper");
    MakeDirRaw(dir_ / "Only");
    WriteRaw(dir_ / "Only/only.txt", "o");
  }
  ScratchDir dir_;
};

TEST_F(ResolveTest, AbsoluteTable) {
  const std::string root = dir_.path();
  struct {
    std::string in;
    std::optional<std::string> out;
  } cases[] = {
      {root + "/Files/Readme.TXT", root + "/Files/Readme.TXT"},   // exact
      {root + "/FILES/README.TXT", root + "/Files/Readme.TXT"},   // each component folded
      {root + "/files/sub/DEEP.DAT", root + "/Files/Sub/Deep.dat"},
      {root + "\\files\\Sub\\deep.dat", root + "/Files/Sub/Deep.dat"},  // backslashes
      {root + "//files//sub/deep.dat", root + "/Files/Sub/Deep.dat"},   // doubled separators
      {root + "/Dup/abc", root + "/Dup/abc"},                     // exact wins over variants
      {root + "/Dup/Abc", root + "/Dup/Abc"},
      {root + "/Dup/aBC", root + "/Dup/ABC"},                     // tie: first in byte order
      {root + "/dup/abC", root + "/Dup/ABC"},
      {root + "/files/", root + "/Files/"},                       // trailing separator kept
      {root + "/Files/", root + "/Files/"},
      {root + "/FILES/SUB", root + "/Files/Sub"},
      {root + "/Files/nothere.txt", std::nullopt},                // missing leaf
      {root + "/nothere/readme.txt", std::nullopt},               // missing parent
      {root + "/files/readme.txt/x", std::nullopt},               // a file is no directory
      {root + "/files/readme.txt/", std::nullopt},
      {root + "/Only/ONLY.TXT", root + "/Only/only.txt"},
      {root + "/Only/../Files/README.txt", root + "/Only/../Files/Readme.TXT"},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveExisting(c.in), c.out) << c.in;
}

TEST_F(ResolveTest, RelativeStaysRelative) {
  ScopedChdir cd(dir_.path());
  struct {
    const char* in;
    std::optional<std::string> out;
  } cases[] = {
      {"files\\sub\\DEEP.DAT", "Files/Sub/Deep.dat"},
      {"FILES/readme.txt", "Files/Readme.TXT"},
      {"./files/readme.txt", "./Files/Readme.TXT"},
      {"Files/Readme.TXT", "Files/Readme.TXT"},
      {"files", "Files"},
      {"dup/ABC", "Dup/ABC"},
      {"Files/Sub/../readme.TXT", "Files/Sub/../Readme.TXT"},
      {"nothing", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveExisting(c.in), c.out) << c.in;
}

TEST_F(ResolveTest, ForCreate) {
  const std::string root = dir_.path();
  // An existing case variant is reused.
  EXPECT_EQ(ResolveForCreate(root + "/files/README.txt"), root + "/Files/Readme.TXT");
  // A new name goes into the resolved parent, spelt as given.
  EXPECT_EQ(ResolveForCreate(root + "/FILES\\sub\\NEW.TXT"), root + "/Files/Sub/NEW.TXT");
  // A missing parent: the path as given (the create then fails).
  EXPECT_EQ(ResolveForCreate(root + "/none/NEW.TXT"), root + "/none/NEW.TXT");
  ScopedChdir cd(root);
  EXPECT_EQ(ResolveForCreate("NEW.TXT"), "NEW.TXT");
  EXPECT_EQ(ResolveForCreate("only\\NEW.TXT"), "Only/NEW.TXT");
  EXPECT_EQ(ResolveForCreate("ONLY/Only.Txt"), "Only/only.txt");
}

TEST_F(ResolveTest, KindTests) {
  const std::string root = dir_.path();
  EXPECT_TRUE(IsDirectory(root + "/FILES"));
  EXPECT_TRUE(IsDirectory(root + "/files/"));
  EXPECT_FALSE(IsDirectory(root + "/files/readme.txt"));
  EXPECT_TRUE(IsRegularFile(root + "/files/readme.txt"));
  EXPECT_FALSE(IsRegularFile(root + "/files"));
  EXPECT_FALSE(IsRegularFile(root + "/files/none"));
  EXPECT_TRUE(IsDirectory("/"));
}

TEST_F(ResolveTest, ExecutableFiles) {
  WriteRaw(dir_ / "Files/Tool", "#!/bin/sh\n");
  ASSERT_EQ(0, ::chmod((dir_ / "Files/Tool").c_str(), 0700));
  ASSERT_EQ(0, ::chmod((dir_ / "Files/Sub").c_str(), 0755));
  struct {
    std::string path;
    bool executable;
  } cases[] = {
      {dir_ / "Files/Tool", true},
      {dir_ / "FILES/TOOL", true},             // found without regard to case
      {dir_ / "Files/Readme.TXT", false},      // no execute bit
      {dir_ / "Files/Sub", false},             // a searchable directory is no program
      {dir_ / "Files/None", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsExecutableFile(c.path), c.executable) << c.path;
}

TEST_F(ResolveTest, ProgramsAlongPathNeverFromTheCurrentDirectory) {
  WriteRaw(dir_ / "Files/Tool", "#!/bin/sh\n");
  WriteRaw(dir_ / "Here/tool", "#!/bin/sh\n");
  WriteRaw(dir_ / "Later/tool", "#!/bin/sh\n");
  for (const char* p : {"Files/Tool", "Here/tool", "Later/tool"}) ASSERT_EQ(0, ::chmod((dir_ / p).c_str(), 0755));
  ScopedChdir here(dir_ / "Here");
  // Empty and relative elements name the current directory: skipped.
  testing::ScopedEnv path("PATH", (":.:Here:" + dir_ / "Files/Readme.TXT" + ":" + dir_ / "Later").c_str());
  EXPECT_EQ(FindOnPath("tool"), std::optional<std::string>(dir_ / "Later/tool"));
  EXPECT_EQ(FindOnPath("none"), std::nullopt);
  testing::ScopedEnv first("PATH", (dir_ / "files" + ":" + dir_ / "Later").c_str());
  EXPECT_EQ(FindOnPath("TOOL"), std::optional<std::string>(dir_ / "Files/Tool"));  // any case, first directory
}

TEST_F(ResolveTest, ChangeDirectoryFindsTheDirectoryWithoutRegardToCase) {
  ScopedChdir restore(dir_.path());
  EXPECT_TRUE(ChangeDirectory(dir_ / "files\\SUB"));
  char real[4096];
  ASSERT_NE(nullptr, ::realpath((dir_ / "Files/Sub").c_str(), real));
  EXPECT_EQ(CurrentDirectory(), real);
  // A file, a missing name and a NUL byte leave the current directory as it was.
  EXPECT_FALSE(ChangeDirectory(dir_ / "files/readme.txt"));
  EXPECT_FALSE(ChangeDirectory(dir_ / "nothere"));
  EXPECT_FALSE(ChangeDirectory(dir_ / "Files" + std::string(1, '\0') + "Sub"));
  EXPECT_EQ(CurrentDirectory(), real);
}

TEST_F(ResolveTest, InnerComponentsMustBeDirectories) {
  // "only" is a file here and "Only" a directory: a path going on below it means the
  // directory, whatever its case.
  WriteRaw(dir_ / "only", "file");
  EXPECT_EQ(ResolveExisting(dir_ / "only/ONLY.TXT"), dir_ / "Only/only.txt");
  EXPECT_EQ(ResolveExisting(dir_ / "only/"), dir_ / "Only/");
  EXPECT_EQ(ResolveExisting(dir_ / "only"), dir_ / "only");
  EXPECT_EQ(ResolveExisting(dir_ / "ONLY"), dir_ / "Only");  // tie: first in byte order
}

// A name with up to four letters is found by trying its spellings, a longer one through a
// read of the directory; both must give the same answer, ties included.
TEST_F(ResolveTest, FewLettersTriedLongerNamesListed) {
  MakeDirRaw(dir_ / "Net");
  WriteRaw(dir_ / "Net/12.MSG", "12");
  WriteRaw(dir_ / "Net/7.Msg", "first");    // 'M' sorts before 'm'
  WriteRaw(dir_ / "Net/7.mSG", "second");
  WriteRaw(dir_ / "Net/AB12.cd", "four letters");
  WriteRaw(dir_ / "Net/Hello", "five letters");
  WriteRaw(dir_ / "Net/abcdef", "six letters");
  WriteRaw(dir_ / "Net/\xC9T\xC9.msg", "bytes above 127 have no case");
  WriteRaw(dir_ / "Net/SUB", "a file");
  MakeDirRaw(dir_ / "Net/sUb");
  WriteRaw(dir_ / "Net/sUb/x", "in the directory");
  ASSERT_EQ(0, ::symlink("nowhere", (dir_ / "Net/Gone").c_str()));
  ASSERT_EQ(0, ::symlink("nowhere", (dir_ / "Net/Vanished").c_str()));
  const std::string net = dir_ / "Net/";
  struct {
    std::string in;
    std::optional<std::string> out;
  } cases[] = {
      {net + "12.msg", net + "12.MSG"},          // three letters, other case
      {net + "12.MsG", net + "12.MSG"},
      {net + "7.msg", net + "7.Msg"},            // tie: first in byte order
      {net + "7.MSG", net + "7.Msg"},
      {net + "7.mSG", net + "7.mSG"},            // exact wins over a tie
      {net + "ab12.CD", net + "AB12.cd"},        // four letters
      {net + "HELLO", net + "Hello"},            // five letters: listed
      {net + "AbCdEf", net + "abcdef"},          // six letters: listed
      {net + "\xC9t\xC9.MSG", net + "\xC9T\xC9.msg"},
      {net + "sub", net + "SUB"},                // any entry for the last component
      {net + "sub/X", net + "sUb/x"},            // a directory only when more follows
      {net + "SUB/", net + "sUb/"},
      {net + "gone", net + "Gone"},              // dangling links, tried and listed
      {net + "VANISHED", net + "Vanished"},
      {net + "13.msg", std::nullopt},
      {net + "no.msg", std::nullopt},
      {net + "missing.msg", std::nullopt},
      {dir_ / "NET/7.MSG", net + "7.Msg"},       // a tried inner component
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveExisting(c.in), c.out) << c.in;

  // A new message name: the variant in use, or the name as given when there is none.
  EXPECT_EQ(ResolveForCreate(net + "12.msg"), net + "12.MSG");
  EXPECT_EQ(ResolveForCreate(dir_ / "net/13.msg"), net + "13.msg");
  ScopedChdir cd(net);
  EXPECT_EQ(ResolveExisting("7.msg"), "7.Msg");  // relative to the current directory
  EXPECT_EQ(ResolveExisting("sub/x"), "sUb/x");
}

TEST_F(ResolveTest, NulBytesNameNothing) {
  // Only the part before the NUL would reach the system call.
  const std::string withNul = dir_ / "Only/only.txt" + std::string(1, '\0') + "x";
  EXPECT_EQ(ResolveExisting(withNul), std::nullopt);
  EXPECT_EQ(ResolveForCreate(withNul), "");
}

TEST_F(ResolveTest, DanglingLinkIsAnExistingName) {
  ASSERT_EQ(0, ::symlink("nowhere", (dir_ / "Only/Link").c_str()));
  EXPECT_EQ(ResolveExisting(dir_ / "only/link"), dir_ / "Only/Link");
  EXPECT_FALSE(IsRegularFile(dir_ / "only/link"));
}

TEST(StaysInsideDirectory, OnlyLinksThatLeaveAreRefused) {
  ScratchDir dir;
  MakeDirRaw(dir / "area");
  MakeDirRaw(dir / "area/Sub");
  MakeDirRaw(dir / "out");
  WriteRaw(dir / "area/File.txt", "x");
  WriteRaw(dir / "out/secret", "s");
  const struct {
    const char* name;
    const char* target;  // nullptr: no link is made
    bool inside;
  } cases[] = {
      {"File.txt", nullptr, true},
      {"missing", nullptr, true},
      {"", nullptr, true},
      {"Sub", nullptr, true},
      {"ToFile", "File.txt", true},
      {"ToSub", "Sub", true},
      {"ToSubFile", "Sub/../File.txt", true},
      {"ToOut", "../out", false},
      {"ToSecret", "../out/secret", false},
      {"ToRoot", "/", false},
      {"Dangling", "nowhere", false},
      {"ToSelf", ".", false},
      {"ToParent", "..", false},
  };
  for (const auto& c : cases) {
    if (c.target) {
      ASSERT_EQ(0, ::symlink(c.target, (dir / "area/" + c.name).c_str())) << c.name;
    }
  }
  for (const auto& c : cases) {
    EXPECT_EQ(StaysInsideDirectory(dir / "area", c.name), c.inside) << c.name;
    // Names are found without regard to case.
    std::string upper(c.name);
    for (char& ch : upper) ch = AsciiUpper(ch);
    EXPECT_EQ(StaysInsideDirectory(dir / "area", upper), c.inside) << upper;
  }
  // A directory reached through a link of its own keeps its links inside it.
  ASSERT_EQ(0, ::symlink("area", (dir / "alias").c_str()));
  EXPECT_TRUE(StaysInsideDirectory(dir / "alias", "ToFile"));
  EXPECT_FALSE(StaysInsideDirectory(dir / "alias", "ToOut"));
}

TEST(CurrentDirectory, IsAbsoluteAndFollowsChdir) {
  ScratchDir dir;
  ScopedChdir cd(dir.path());
  const std::string cwd = CurrentDirectory();
  ASSERT_TRUE(IsAbsolutePath(cwd));
  char real[4096];
  ASSERT_NE(nullptr, ::realpath(dir.path().c_str(), real));
  EXPECT_EQ(cwd, real);
}

}  // namespace
}  // namespace ktb
