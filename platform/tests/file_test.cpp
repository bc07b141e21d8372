/*
 * Checks file access where every existing name is found without regard to case: opening in each
 * mode, positioned and sequential reads, whole-file helpers, atomic replacement, renames, removal,
 * times and identity. It also checks new files that stay under a temporary name until published,
 * and a directory watch that reports names added since it started. Each test runs in its own
 * scratch directory and inspects results with raw calls that do not fold case, so a stray case
 * variant or leftover temporary shows up in the directory listing.
 */
#include "platform/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/dir_watch.h"
#include "platform/dostime.h"
#include "platform/new_file.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::Entries;
using testing::ExistsRaw;
using testing::MakeDirRaw;
using testing::ModeOf;
using testing::ReadRaw;
using testing::ScopedTimeZone;
using testing::ScratchDir;
using testing::WriteRaw;

TEST(FileOpen, ExistingFilesAreFoundWithoutRegardToCase) {
  ScratchDir dir;
  WriteRaw(dir / "Data.Bin", "0123456789");
  File f = File::Open(dir / "DATA.BIN", OpenMode::kRead);
  ASSERT_TRUE(f.ok());
  // path() reports the name as stored, not as asked for.
  EXPECT_EQ(f.path(), dir / "Data.Bin");
  EXPECT_EQ(f.Size(), 10u);
  char buf[4] = {};
  EXPECT_TRUE(f.ReadAt(6, buf, 4));
  EXPECT_EQ(std::string(buf, 4), "6789");
  EXPECT_FALSE(f.ReadAt(7, buf, 4));  // the file ends first
  // ReadAtMost returns what is there: 3 bytes from offset 7 of a 10-byte file, and 0 past the end.
  EXPECT_EQ(f.ReadAtMost(7, buf, 4), 3);
  EXPECT_EQ(f.ReadAtMost(20, buf, 4), 0);
  // Sequential reads start at offset 0, since the positioned reads before did not move the
  // position.
  EXPECT_EQ(f.Read(buf, 4), 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_TRUE(f.Seek(8));
  // Only offsets 8 and 9 remain.
  EXPECT_EQ(f.Read(buf, 4), 2);
  EXPECT_FALSE(f.Write("x"));  // read only

  File missing = File::Open(dir / "none.bin", OpenMode::kRead);
  EXPECT_FALSE(missing.ok());
  // A failed open keeps the errno it met.
  EXPECT_EQ(missing.error(), ENOENT);
  EXPECT_FALSE(File::Open(dir / "none.bin", OpenMode::kReadWrite).ok());
  // Read-write open never creates a missing file.
  EXPECT_FALSE(ExistsRaw(dir / "none.bin"));
}

TEST(FileOpen, RefusesDirectoriesAndNulBytes) {
  ScratchDir dir;
  MakeDirRaw(dir / "Sub");
  File d = File::Open(dir / "SUB", OpenMode::kRead);
  EXPECT_FALSE(d.ok());
  EXPECT_EQ(d.error(), EISDIR);
  EXPECT_FALSE(File::Open(dir / "sub", OpenMode::kReadWrite).ok());
  // Whole-file reading refuses a directory as well.
  EXPECT_EQ(ReadWholeFile(dir / "sub"), std::nullopt);

  WriteRaw(dir / "short", "s");
  // A path with an embedded NUL, which a C-string call would cut short to the existing file.
  const std::string withNul = dir / "short" + std::string(1, '\0') + ".new";
  EXPECT_FALSE(File::Open(withNul, OpenMode::kRead).ok());
  EXPECT_FALSE(File::Open(withNul, OpenMode::kCreateTruncate).ok());
  EXPECT_FALSE(WriteFileAtomic(withNul, "x"));
  EXPECT_EQ(ReadRaw(dir / "short"), "s");
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"Sub", "short"}));
}

TEST(FileOpen, CreateModes) {
  ScratchDir dir;
  WriteRaw(dir / "Keep.txt", "keep");
  {
    File f = File::Open(dir / "KEEP.TXT", OpenMode::kCreate);
    ASSERT_TRUE(f.ok());
    // kCreate opens the existing Keep.txt without truncating it, so one byte written at 0 changes
    // only the first letter.
    EXPECT_TRUE(f.WriteAt(0, "K", 1));
  }
  EXPECT_EQ(ReadRaw(dir / "Keep.txt"), "Keep");
  // No second file was made in the asked-for case.
  EXPECT_FALSE(ExistsRaw(dir / "KEEP.TXT"));
  {
    File f = File::Open(dir / "keep.txt", OpenMode::kCreateTruncate);
    ASSERT_TRUE(f.ok());
    EXPECT_TRUE(f.Write("new"));
  }
  EXPECT_EQ(ReadRaw(dir / "Keep.txt"), "new");
  {
    // Appends go after the existing content.
    File f = File::Open(dir / "keep.TXT", OpenMode::kAppend);
    ASSERT_TRUE(f.ok());
    EXPECT_TRUE(f.Write("+more"));
  }
  EXPECT_EQ(ReadRaw(dir / "Keep.txt"), "new+more");
  {
    File f = File::Open(dir / "Fresh.dat", OpenMode::kCreate, 0600);
    ASSERT_TRUE(f.ok());
  }
  // The test expects exactly the mode given at creation.
  EXPECT_EQ(ModeOf(dir / "Fresh.dat"), 0600u);
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"Fresh.dat", "Keep.txt"}));
}

TEST(FileOpen, CreateNewRefusesAnyCaseVariant) {
  ScratchDir dir;
  WriteRaw(dir / "Busy.SEM", "x");
  File clash = File::Open(dir / "BUSY.SEM", OpenMode::kCreateNew);
  EXPECT_FALSE(clash.ok());
  // Creating new fails with EEXIST when any case variant exists, and the existing file is left
  // alone.
  EXPECT_EQ(clash.error(), EEXIST);
  File fresh = File::Open(dir / "OTHER.SEM", OpenMode::kCreateNew);
  EXPECT_TRUE(fresh.ok());
  // Once OTHER.SEM exists, its lower-case spelling is refused too.
  EXPECT_FALSE(File::Open(dir / "other.sem", OpenMode::kCreateNew).ok());
  EXPECT_EQ(ReadRaw(dir / "Busy.SEM"), "x");
}

TEST(FileOpen, MoveTransfersOwnership) {
  ScratchDir dir;
  File a = File::Open(dir / "a", OpenMode::kCreate);
  ASSERT_TRUE(a.ok());
  const int fd = a.fd();
  File b(std::move(a));
  // The moved-from File is no longer ok, and the descriptor number carries over unchanged.
  EXPECT_FALSE(a.ok());
  EXPECT_EQ(b.fd(), fd);
  File c;
  c = std::move(b);
  EXPECT_EQ(c.fd(), fd);
  // Truncate can also extend: the empty file grows to 5 bytes.
  EXPECT_TRUE(c.Truncate(5));
  EXPECT_EQ(c.Size(), 5u);
  EXPECT_TRUE(c.Sync());
  c.Close();
  EXPECT_FALSE(c.ok());
  EXPECT_EQ(::fcntl(fd, F_GETFD), -1);  // really closed
}

TEST(WholeFiles, ExistsSizeRead) {
  ScratchDir dir;
  std::string big(200000, 'x');
  // A distinct last byte checks that all 200000 bytes arrive, not a prefix.
  big[199999] = 'y';
  WriteRaw(dir / "Big.dat", big);
  MakeDirRaw(dir / "Sub");
  EXPECT_TRUE(FileExists(dir / "big.DAT"));
  // A directory does not count as an existing file.
  EXPECT_FALSE(FileExists(dir / "sub"));
  EXPECT_FALSE(FileExists(dir / "none"));
  EXPECT_EQ(FileSize(dir / "BIG.dat"), 200000u);
  EXPECT_EQ(FileSize(dir / "none"), std::nullopt);
  EXPECT_EQ(ReadWholeFile(dir / "big.dat"), big);
  EXPECT_EQ(ReadWholeFile(dir / "none"), std::nullopt);
  WriteRaw(dir / "empty", "");
  // An empty file reads as an empty string, distinct from the nullopt of a missing one.
  EXPECT_EQ(ReadWholeFile(dir / "EMPTY"), "");
}

TEST(WholeFiles, AtomicWriteReplacesAndLeavesNoTemporary) {
  ScratchDir dir;
  WriteRaw(dir / "Files.BBS", "old");
  ASSERT_EQ(0, ::chmod((dir / "Files.BBS").c_str(), 0640));
  ASSERT_TRUE(WriteFileAtomic(dir / "FILES.BBS", "new content"));
  EXPECT_EQ(ReadRaw(dir / "Files.BBS"), "new content");
  EXPECT_EQ(ModeOf(dir / "Files.BBS"), 0640u);  // existing permissions kept
  // Only the target remains in the directory; nothing else is left behind by the write.
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"Files.BBS"}));

  ASSERT_TRUE(WriteFileAtomic(dir / "Secret.KTB", "pw", 0600));
  // A new file takes the mode passed in.
  EXPECT_EQ(ModeOf(dir / "Secret.KTB"), 0600u);
  ASSERT_TRUE(WriteFileAtomic(dir / "empty", ""));
  EXPECT_EQ(ReadRaw(dir / "empty"), "");
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"Files.BBS", "Secret.KTB", "empty"}));

  // A missing directory fails, and the listing still holds the same three names.
  EXPECT_FALSE(WriteFileAtomic(dir / "nodir/x", "x"));
  EXPECT_EQ(Entries(dir.path()).size(), 3u);
}

TEST(WholeFiles, AtomicWriteRemovesItsTemporaryWhenTheRenameFails) {
  ScratchDir dir;
  MakeDirRaw(dir / "Sub");
  WriteRaw(dir / "Sub/inner", "i");  // a directory in the way: the final rename fails
  // The target resolves to the directory Sub, and replacing it with a file fails.
  EXPECT_FALSE(WriteFileAtomic(dir / "SUB", "content"));
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"Sub"}));
  EXPECT_EQ(ReadRaw(dir / "Sub/inner"), "i");
}

TEST(WholeFiles, AtomicWriteFailsCleanlyInReadOnlyDirectory) {
  // root bypasses the permission check, so the write would succeed and the test would prove
  // nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  ScratchDir dir;
  MakeDirRaw(dir / "ro");
  WriteRaw(dir / "ro/f", "old");
  ASSERT_EQ(0, ::chmod((dir / "ro").c_str(), 0555));
  EXPECT_FALSE(WriteFileAtomic(dir / "ro/f", "new"));
  // The failure leaves the old content and no extra entry in the read-only directory.
  EXPECT_EQ(ReadRaw(dir / "ro/f"), "old");
  EXPECT_EQ(Entries(dir / "ro"), (std::vector<std::string>{"f"}));
}

TEST(Rename, NoReplaceNeverReplaces) {
  ScratchDir dir;
  WriteRaw(dir / "a.txt", "A");
  WriteRaw(dir / "b.txt", "B");
  WriteRaw(dir / "Upper.TXT", "U");
  errno = 0;
  EXPECT_FALSE(RenameNoReplace(dir / "a.txt", dir / "b.txt"));
  // The refusal is reported through errno as EEXIST.
  EXPECT_EQ(errno, EEXIST);
  EXPECT_FALSE(RenameNoReplace(dir / "A.TXT", dir / "upper.txt"));  // a case variant exists
  EXPECT_EQ(ReadRaw(dir / "a.txt"), "A");
  EXPECT_EQ(ReadRaw(dir / "b.txt"), "B");
  EXPECT_EQ(ReadRaw(dir / "Upper.TXT"), "U");

  // The source is found in any case, while the target is created with the name given.
  EXPECT_TRUE(RenameNoReplace(dir / "A.TXT", dir / "C.TXT"));
  EXPECT_FALSE(ExistsRaw(dir / "a.txt"));
  EXPECT_EQ(ReadRaw(dir / "C.TXT"), "A");

  errno = 0;
  EXPECT_FALSE(RenameNoReplace(dir / "none", dir / "d"));
  EXPECT_EQ(errno, ENOENT);
}

TEST(Rename, ReplaceTakesThePlaceOfTheTarget) {
  ScratchDir dir;
  WriteRaw(dir / "new.tmp", "new");
  WriteRaw(dir / "Target.DAT", "old");
  // The target resolves to its existing case variant, so the stored name Target.DAT is kept and no
  // lower-case copy appears.
  EXPECT_TRUE(RenameReplace(dir / "NEW.TMP", dir / "target.dat"));
  EXPECT_EQ(ReadRaw(dir / "Target.DAT"), "new");
  EXPECT_FALSE(ExistsRaw(dir / "new.tmp"));
  EXPECT_FALSE(ExistsRaw(dir / "target.dat"));
  EXPECT_FALSE(RenameReplace(dir / "none", dir / "x"));
}

TEST(Remove, FindsTheFileWithoutRegardToCase) {
  ScratchDir dir;
  WriteRaw(dir / "Gone.TIC", "");
  EXPECT_TRUE(RemoveFile(dir / "gone.tic"));
  EXPECT_FALSE(ExistsRaw(dir / "Gone.TIC"));
  // A second removal finds nothing and fails.
  EXPECT_FALSE(RemoveFile(dir / "gone.tic"));
}

TEST(FileTimes, GetAndSet) {
  ScopedTimeZone tz("UTC0");
  ScratchDir dir;
  WriteRaw(dir / "Dated.zip", "z");
  ASSERT_TRUE(SetFileTime(dir / "DATED.ZIP", 1689428758));
  EXPECT_EQ(GetFileTime(dir / "dated.zip"), 1689428758);
  EXPECT_EQ(GetFileDosTime(dir / "dated.zip"), 0x56EF6DBDu);
  // A packed value is read as local time; under UTC, hour 14 instead of 13 moves the file time by
  // 3600 seconds.
  ASSERT_TRUE(SetFileDosTime(dir / "dated.zip", 0x56EF75BDu));  // 14:45:58
  EXPECT_EQ(GetFileTime(dir / "Dated.zip"), 1689428758 + 3600);
  EXPECT_FALSE(SetFileTime(dir / "none", 0));
  EXPECT_EQ(GetFileTime(dir / "none"), std::nullopt);
  EXPECT_EQ(GetFileDosTime(dir / "none"), std::nullopt);
}

TEST(SameFileTest, DeviceAndInode) {
  ScratchDir dir;
  WriteRaw(dir / "One", "1");
  WriteRaw(dir / "Two", "1");
  ASSERT_EQ(0, ::link((dir / "One").c_str(), (dir / "Link").c_str()));
  // Case variants and a hard link count as the same file, while a file of equal content does not.
  EXPECT_TRUE(SameFile(dir / "one", dir / "ONE"));
  EXPECT_TRUE(SameFile(dir / "one", dir / "link"));
  EXPECT_FALSE(SameFile(dir / "one", dir / "two"));
  // A missing path is never the same file.
  EXPECT_FALSE(SameFile(dir / "one", dir / "none"));
}

}  // namespace
}  // namespace ktb

namespace ktb {
namespace {

// A new file is seen only whole: before Publish no entry of the directory shows it, and
// Publish never replaces an entry of that name (the file can then take another name).
TEST(NewFiles, AppearOnlyWholeAndNeverReplace) {
  testing::ScratchDir dir;
  testing::WriteRaw(dir / "taken.msg", "old");
  {
    NewFile f = NewFile::Create(dir.path());
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.Write("new message"));
    // Until Publish, every other entry in the directory has a temporary name.
    for (const std::string& name : testing::Entries(dir.path())) {
      if (name != "taken.msg") {
        EXPECT_TRUE(IsTemporaryName(name)) << name;
      }
    }
    // Publishing under a taken name fails with EEXIST and leaves the old file; the same NewFile
    // can still be published under another name.
    EXPECT_FALSE(f.Publish("taken.msg"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(testing::ReadRaw(dir / "taken.msg"), "old");
    ASSERT_TRUE(f.Publish("free.msg"));
  }
  EXPECT_EQ(testing::ReadRaw(dir / "free.msg"), "new message");
  EXPECT_EQ(testing::Entries(dir.path()), (std::vector<std::string>{"free.msg", "taken.msg"}));
  {
    NewFile abandoned = NewFile::Create(dir.path());
    // A NewFile destroyed without Publish leaves nothing behind.
    ASSERT_TRUE(abandoned.Write("never published"));
  }
  EXPECT_EQ(testing::Entries(dir.path()), (std::vector<std::string>{"free.msg", "taken.msg"}));
}

TEST(NewFiles, TemporaryNames) {
  // Temporary names start with a dot and end in lower-case .tmp, preceded by a dot and exactly six
  // letters or digits; the part after the leading dot may itself contain dots.
  const struct {
    const char* name;
    bool temporary;
  } cases[] = {
      {".ktbnew.Ab3dE9.tmp", true}, {".2.msg.zzzzzz.tmp", true}, {".x.000000.tmp", true},
      {"ktbnew.Ab3dE9.tmp", false}, {".ktbnew.Ab3dE.tmp", false}, {".ktbnew.Ab3dE9.TMP", false},
      {".ktbnew-Ab3dE9.tmp", false}, {".ktbnew.Ab3d_9.tmp", false}, {".tmp", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTemporaryName(c.name), c.temporary) << c.name;
}

// Names added to a watched directory after the watch started are told once.
TEST(DirectoryWatches, TellNamesAddedSinceTheStart) {
  testing::ScratchDir dir;
  testing::WriteRaw(dir / "before", "");
  DirectoryWatch watch(dir.path());
  // The file present before the watch began is not reported.
  std::optional<std::vector<std::string>> added = watch.AddedNames();
  ASSERT_TRUE(added.has_value());
  EXPECT_TRUE(added->empty());
  testing::WriteRaw(dir / "3.MSG", "");
  testing::MakeDirRaw(dir / "4.msg");
  ASSERT_EQ(::symlink("nowhere", (dir / "5.Msg").c_str()), 0);
  testing::WriteRaw(dir / "elsewhere", "");
  // A rename inside the directory: both 'elsewhere', created first, and '6.msg' are reported.
  ASSERT_EQ(::rename((dir / "elsewhere").c_str(), (dir / "6.msg").c_str()), 0);
  added = watch.AddedNames();
  ASSERT_TRUE(added.has_value());
  std::sort(added->begin(), added->end());
  // Regular files, a directory and a symbolic link are all reported, in the case they were made.
  EXPECT_EQ(*added, (std::vector<std::string>{"3.MSG", "4.msg", "5.Msg", "6.msg", "elsewhere"}));
  // Names already told are not told again.
  added = watch.AddedNames();
  ASSERT_TRUE(added.has_value());
  EXPECT_TRUE(added->empty());
  EXPECT_FALSE(DirectoryWatch().AddedNames().has_value());  // no watch: it cannot tell
}

}  // namespace
}  // namespace ktb
