// The run's cache of flow files: answers from memory only while a file is exactly as the
// cache last saw or left it; any change by another program makes it read the file again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "outbound/flow_cache.h"
#include "tests/support/scratch.h"

namespace ktb {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

// Another program's change, stamped a second later (as the mailer's would be, long after
// the append it follows).
void ChangeLater(const std::string& path, const std::string& bytes) {
  const fs::file_time_type before = fs::last_write_time(path);
  testing::WriteRaw(path, bytes);
  fs::last_write_time(path, before + std::chrono::seconds(1));
}

TEST(FlowFileCache, AppendsAreNotedAndChangesByOthersAreReadAgain) {
  ScratchDir dir;
  const std::string flow = dir / "014c012c.flo";
  FlowFileCache cache;
  EXPECT_FALSE(cache.Lists(flow, "/files/a.zip"));  // no file yet
  ASSERT_TRUE(cache.Append(flow, "/files/A.ZIP"));
  ASSERT_TRUE(cache.Append(flow, "^/out/KTB00001.TIC"));
  EXPECT_EQ(dir.Get("014c012c.flo"), "/files/A.ZIP\r\n^/out/KTB00001.TIC\r\n");
  EXPECT_TRUE(cache.Lists(flow, "/files/a.zip"));  // any letter case
  EXPECT_TRUE(cache.Lists(flow, "/out/KTB00001.TIC"));
  EXPECT_FALSE(cache.Lists(flow, "/files/b.zip"));
  EXPECT_TRUE(cache.Append(flow, "#/files/B.ZIP"));
  EXPECT_TRUE(cache.Lists(flow, "/files/B.ZIP"));
  EXPECT_EQ(dir.Get("014c012c.flo"), "/files/A.ZIP\r\n^/out/KTB00001.TIC\r\n#/files/B.ZIP\r\n");

  // The mailer marks a line sent, in place and at the same size: it is no longer queued.
  ChangeLater(flow, "~/files/A.ZIP\r\n^/out/KTB00001.TIC\r\n#/files/B.ZI\r\n");
  EXPECT_FALSE(cache.Lists(flow, "/files/A.ZIP"));
  EXPECT_TRUE(cache.Lists(flow, "/out/KTB00001.TIC"));
  // An append after such a change is read back from the file, never from stale memory.
  ChangeLater(flow, "/files/C.ZIP\r\n");
  ASSERT_TRUE(cache.Append(flow, "/files/D.ZIP"));
  EXPECT_TRUE(cache.Lists(flow, "/files/C.ZIP"));
  EXPECT_TRUE(cache.Lists(flow, "/files/D.ZIP"));
  EXPECT_FALSE(cache.Lists(flow, "/out/KTB00001.TIC"));

  // Another program ends the file with an end-of-file mark after our line: the next line
  // goes over the mark, not after it.
  ChangeLater(flow, dir.Get("014c012c.flo") + "\x1a");
  ASSERT_TRUE(cache.Append(flow, "/files/E.ZIP"));
  ASSERT_TRUE(cache.Append(flow, "/files/F.ZIP"));
  EXPECT_EQ(dir.Get("014c012c.flo"), "/files/C.ZIP\r\n/files/D.ZIP\r\n/files/E.ZIP\r\n/files/F.ZIP\r\n");

  // Sent and removed.
  fs::remove(flow);
  EXPECT_FALSE(cache.Lists(flow, "/files/D.ZIP"));
}

}  // namespace
}  // namespace ktb
