// The factory of the storage formats: one line per format this program has.
#include <memory>

#include "msgbase/base_format.h"

namespace ktb {

// Each maker lives in its format's source file.
std::unique_ptr<BaseFormat> MakeMsgFidoFormat(BaseState& state);
std::unique_ptr<BaseFormat> MakeHudsonFormat(BaseState& state);
std::unique_ptr<BaseFormat> MakeJamFormat(BaseState& state);
std::unique_ptr<BaseFormat> MakeSquishFormat(BaseState& state);

namespace {

using FormatMaker = std::unique_ptr<BaseFormat> (*)(BaseState&);

struct FormatEntry {
  MsgFormat format;
  FormatMaker make;
};

constexpr FormatEntry kFormats[] = {
    {MsgFormat::kMsg, &MakeMsgFidoFormat},
    {MsgFormat::kHudson, &MakeHudsonFormat},
    {MsgFormat::kJam, &MakeJamFormat},
    {MsgFormat::kSquish, &MakeSquishFormat},
};

}  // namespace

std::unique_ptr<BaseFormat> MakeBaseFormat(MsgFormat format, BaseState& state) {
  for (const FormatEntry& f : kFormats)
    if (f.format == format) return f.make(state);
  return nullptr;
}

}  // namespace ktb
