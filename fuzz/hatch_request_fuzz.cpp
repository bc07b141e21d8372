// Hatch requests (*.KTR): a request read as the run reads it, then written back by the
// writer ktbsetup uses and read again. A request that the writer accepts must read back
// with the same statements, and adding it to an existing request of the same name must
// give the later values (the merge path of WriteHatchRequest). Input: the request file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fileecho/hatch_request.h"
#include "fileecho/new_route.h"
#include "fuzz/fuzz_support.h"
#include "platform/textfile.h"

namespace {

ktb::HatchRequest ReadRequest(const std::string& path) {
  const std::optional<std::vector<std::string>> lines = ktb::ReadTextLines(path);
  if (!lines) ktb::fuzz::Fail("a request file cannot be read");
  return ktb::ParseHatchRequest(*lines);
}

bool SameStatements(const ktb::HatchRequest& a, const ktb::HatchRequest& b) {
  return a.area == b.area && a.file == b.file && a.replaces == b.replaces && a.release == b.release &&
         a.log == b.log && a.description == b.description;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ktb::fuzz::QuietLog();
  ktb::fuzz::FuzzDir& dir = ktb::fuzz::FuzzDir::Get();
  dir.Fresh();
  dir.Put("IN.KTR", std::string(reinterpret_cast<const char*>(data), size));
  const ktb::HatchRequest first = ReadRequest(dir / "IN.KTR");

  ktb::RouteRequest route;
  route.area = first.area;
  route.file = first.file;
  route.replaces = first.replaces;
  route.release = first.release;
  route.log = first.log;
  route.description = first.description;
  const std::string text = ktb::HatchRequestText(route);
  if (text.empty()) return 0;  // refused by the writer (no area or file, a control character)

  const std::string out = dir.MakeDir("out");
  const std::string name = ktb::WriteHatchRequest(out, route, 0x1234);
  if (name.empty()) ktb::fuzz::Fail("an accepted request could not be written");
  if (!SameStatements(ReadRequest(out + "/" + name), first)) ktb::fuzz::Fail("a written request reads back otherwise");

  // The same area and file again with another description: merged into the same file,
  // the later description wins and everything else stays.
  route.description = route.description == "Other" ? "Another" : "Other";
  if (ktb::WriteHatchRequest(out, route, 0x1234) != name) ktb::fuzz::Fail("a second request took another name");
  ktb::HatchRequest expected = first;
  expected.description = route.description;
  if (!SameStatements(ReadRequest(out + "/" + name), expected)) ktb::fuzz::Fail("a merged request reads otherwise");
  return 0;
}
