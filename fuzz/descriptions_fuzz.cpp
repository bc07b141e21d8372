// Description lists (FILES.BBS): entries, continuation lines with and without a
// continuation character, download counters of every form, comment blocks, the insertion
// marker; then every change and the save. A list saved once reads back into the same
// bytes. Input: bytes 0-3 choose the style (counters, counter form, continuation, indent),
// the rest is the list.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fileareas/descriptions.h"
#include "fileareas/settings.h"
#include "fuzz/fuzz_support.h"

namespace {

ktb::DescriptionStyle StyleOf(const uint8_t* b) {
  static const char* const kForms[] = {"[  0]", "[00]", "[0000]", "[0]", "(0)", "", "[ 0]", "<000000>"};
  static const char kTypes[] = {'*', '>', ']', '+', '|', ' ', '!', 0};
  return ktb::DeriveDescriptionStyle(b[0] & 1 ? 'Y' : 'N', kForms[b[1] % 8], kTypes[b[2] % 8],
                                     static_cast<long>(b[3] % 70));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  ktb::fuzz::QuietLog();
  ktb::fuzz::FuzzDir& dir = ktb::fuzz::FuzzDir::Get();
  dir.Fresh();
  const ktb::DescriptionStyle style = StyleOf(data);
  const std::string list(reinterpret_cast<const char*>(data + 4), size - 4);
  dir.Put("FILES.BBS", list);

  ktb::DescriptionList read;
  read.ReadDescriptions(dir / "FILES.BBS", style);
  for (ktb::DescriptionEntry e : read.entries()) {
    ktb::GetDescriptionLine(e, 1);
    ktb::DescriptionEntry wrapped = e;
    ktb::WrapDescription(wrapped, 10 + static_cast<int>(e.lines.size() % 140));
    ktb::FlattenDescription(e);
  }

  ktb::DescriptionList l;
  if (l.OpenDescriptions(dir / "FILES.BBS", style) != 1) return 0;
  const std::string first = l.entries().empty() ? std::string("NONE") : l.entries().front().name;
  l.PutDescription("NEW.ZIP", list.substr(0, 300));
  l.RenameDescription(first, "RENAMED.ZIP");
  l.PutDescription("NEW.ZIP", "[  7] again|and a second line");
  l.RemoveDescription("RENAMED.ZIP");

  // The saved list is a fixed point: loading and saving it again changes nothing.
  const std::string saved = dir.Get("FILES.BBS");
  dir.Put("AGAIN.BBS", saved);
  ktb::DescriptionList again;
  if (again.ReadDescriptions(dir / "AGAIN.BBS", style) == 1 && again.Render() != saved) {
    std::fprintf(stderr, "saved:\n%s\nread back and rendered:\n%s\n", saved.c_str(), again.Render().c_str());
    ktb::fuzz::Fail("a saved list reads back into other bytes");
  }
  return 0;
}
