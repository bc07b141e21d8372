// The configuration script through the ktb process: IMPORT builds a node from the demo's
// script, EXPORT writes it back, and importing that export into a second node gives the
// same record files and the same script again.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/ktb_process.h"

namespace ktb::e2e {
namespace {

namespace fs = std::filesystem;

// A node directory holding a copy of the demo node (its areas and directories).
void CopyDemo(const Scratch& s) {
  fs::copy(fs::path(KTB_SOURCE_DIR) / "demo", s.node(),
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

TEST(ConfigScript, ExportThenImportIntoAnEmptyNodeGivesTheSameConfiguration) {
  Scratch first;
  CopyDemo(first);
  ASSERT_EQ(RunKtb(first, {"IMPORT", "node.cfg"}).exitCode, 0);
  const KtbResult exported = RunKtb(first, {"EXPORT", "out.cfg"});
  ASSERT_EQ(exported.exitCode, 0) << exported.out;
  const std::string script = ReadRaw(first / "out.cfg");
  ASSERT_FALSE(script.empty());
  EXPECT_NE(script.find("\r\n"), std::string::npos);
  struct stat st{};
  ASSERT_EQ(::stat((first / "out.cfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the script carries passwords";

  Scratch second;
  CopyDemo(second);
  fs::remove(second / "node.cfg");
  WriteRaw(second / "node.cfg", script);
  const KtbResult imported = RunKtb(second, {"IMPORT", "node.cfg"});
  ASSERT_EQ(imported.exitCode, 0) << imported.out;

  for (const char* file : {"USERS.KTB", "AREAS.KTB", "MACRO.KTB", "TEXTS.KTB", "INFONET.KTB",
                           "CMDS.KTB"}) {
    EXPECT_EQ(ReadRaw(second / file), ReadRaw(first / file)) << file;
  }
  ASSERT_EQ(RunKtb(second, {"EXPORT", "out.cfg"}).exitCode, 0);
  EXPECT_EQ(ReadRaw(second / "out.cfg"), script);
}

TEST(ConfigScript, ImportOfAMissingScriptKeepsTheConfiguration) {
  Scratch s;
  CopyDemo(s);
  ASSERT_EQ(RunKtb(s, {"IMPORT", "node.cfg"}).exitCode, 0);
  const std::string users = ReadRaw(s / "USERS.KTB");
  const std::string general = ReadRaw(s / "GENERAL.KTB");
  RunKtb(s, {"IMPORT", "missing.cfg"});
  EXPECT_EQ(ReadRaw(s / "USERS.KTB"), users);
  EXPECT_EQ(ReadRaw(s / "GENERAL.KTB").size(), general.size());
  EXPECT_NE(ReadRaw(s / "USERS.KTB").find("Ann Example"), std::string::npos);
}

}  // namespace
}  // namespace ktb::e2e
