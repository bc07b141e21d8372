// The FileRouter on one arriving TIC: the checks (name, file, area, sender, password),
// the import into the area with its description, the dupe list, the announcement queue,
// the hold-back list and the TICs and flow lines sent on to the area's links. Runs on a
// scratch node with area FILES linked to 2:332/200 (password SECRET) and 2:332/300, the
// CRC check off (the fuzzer cannot compute it). Input: the TIC, then the file it names as
// in/GOOD.ZIP (fuzz_support.h).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fileecho/file_router.h"
#include "fileecho/tests/echo_node.h"
#include "fuzz/fuzz_support.h"
#include "log/log.h"

namespace {

// An area line with its links (the test fixture's Area() reports through GoogleTest, which
// the harnesses do not link).
void AddArea(ktb::testing::EchoNode& node, const std::string& line, const std::vector<std::string>& links) {
  ktb::AreaList& areas = node.config().areas();
  areas.SetDefaults();
  if (areas.ParseAreaLine(line) < 0) ktb::fuzz::Fail("the harness's area line");
  for (const std::string& l : links)
    if (areas.SetRouteLink(l, 2) != 0) ktb::fuzz::Fail("the harness's link line");
  if (areas.AppendRecord() < 0) ktb::fuzz::Fail("the harness's area record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ktb::fuzz::QuietLog();
  const std::vector<std::string> parts = ktb::fuzz::SplitParts(data, size, 2);
  ktb::testing::EchoNode node;
  node.general().CheckCRC = 'N';
  AddArea(node, "$FILES,areas/files,Files,0,N,N,A", {"@2:332/200,secret,*", "@2:332/300,P3,N"});
  AddArea(node, "$NODEDIFF,areas/nodediff,Nodelist diffs,0,N,I,A", {"@2:332/200,secret,*"});
  node.MakeDir("areas/nodediff");
  node.Put("in/FUZZ.TIC", parts[0]);
  node.Put("in/GOOD.ZIP", parts[1]);
  ktb::RunFileRouter(node.config(), node.settings, node.mail);
  ktb::SetLogPath("");
  return 0;
}
