// The configuration script: every line kind (settings, command levels, users with their
// adm lines, areas with their route links, macros, texts, InfoNet areas) imported into a
// scratch node, exported, and the export imported again into the same node: it gives the
// same configuration, so the second export equals the first. Input: the script.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/config_files.h"
#include "config/script.h"
#include "fuzz/fuzz_support.h"
#include "platform/clock.h"

namespace {

std::time_t FixedNow() { return 1700000000; }

// Imports the script into the node, compresses, and returns the export ("" when none).
std::string ImportAndExport(ktb::fuzz::FuzzDir& dir, ktb::ConfigFiles& files, const std::string& script) {
  dir.Put("node.cfg", script);
  ktb::ImportConfiguration(files, "node.cfg", ktb::ScriptOutput{});
  ktb::CompressConfiguration(files, ktb::ScriptOutput{});
  if (ktb::ExportConfiguration(files, "export.cfg", ktb::ScriptOutput{}) != 0) return "";
  return dir.Get("export.cfg");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ktb::fuzz::QuietLog();
  ktb::SetClock(FixedNow);
  ktb::fuzz::FuzzDir& dir = ktb::fuzz::FuzzDir::Get();
  dir.Fresh();
  ktb::ConfigFiles files;
  const std::string first = ImportAndExport(dir, files, std::string(reinterpret_cast<const char*>(data), size));
  if (first.empty()) return 0;
  // Settings the export leaves out (empty values) keep their values in this node.
  if (ImportAndExport(dir, files, first) != first)
    ktb::fuzz::Fail("an exported script imports into another configuration");
  return 0;
}
