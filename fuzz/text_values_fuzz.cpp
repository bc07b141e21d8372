// The small texts that arrive in messages, TIC files and commands: FidoNet addresses (with
// and without zone, relative seen-by forms, domains), MSGID and REPLY values, user dates,
// and the number and field helpers every line parser uses. A parsed address formats into
// a text that parses back to the same address. Input: one text per line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "config/address.h"
#include "config/address_list.h"
#include "config/datestamp.h"
#include "config/message_id.h"
#include "config/text.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ktb::fuzz::QuietLog();
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  ktb::AddressList seenBy;
  ktb::AddressListResetRelative();
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view line = all.substr(start, end - start);
    start = end + 1;

    ktb::address a;
    // Net 0 is no address to FormatAddress ("/42" reads as net 0): nothing to compare.
    if (ktb::ParseAddressWithZone(a, line, 2) && a.net != 0) {
      ktb::address back;
      const std::string text = ktb::FormatAddress(a, 5);
      if (!ktb::ParseAddressWithZone(back, text, 2) || !ktb::AddressEqual(a, back)) {
        std::fprintf(stderr, "read '%.*s', formatted '%s'\n", static_cast<int>(line.size()), line.data(), text.c_str());
        ktb::fuzz::Fail("a formatted address parses into another one");
      }
      for (int detail = 0; detail <= 5; ++detail) ktb::FormatAddress(a, detail);
    }
    ktb::ParseAddress(a, line);
    ktb::ParseRelativeAddress(a, line);
    int zone = 0, net = 0, node = 0, point = 0;
    ktb::ScanAddressParts(line, 2, zone, net, node, point);
    ktb::AddressListAddRelative(seenBy, line);

    ktb::MessageId id;
    ktb::MessageIdParse(id, line);
    ktb::MessageIdFormat(id);

    ktb::DateStamp d = ktb::DateStampParse(line);
    ktb::DateStampPackDos(d);
    ktb::DateStampToTime(d);

    std::string copy(line);
    ktb::NormalizeSpaces(copy);
    std::vector<std::string> fields;
    ktb::SplitFields(std::string(line), ',', fields);
    ktb::ParseLong(line);
    long value = 0;
    ktb::ParseLongStrict(line, value);
    ktb::StripDollar(copy);
  }
  return 0;
}
