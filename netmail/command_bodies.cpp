// The dispatch table: the body of each built-in command by table position.
#include "netmail/command_bodies.h"

#include <array>

namespace ktb {

// Weak references: a family's file that is not built yet leaves its bodies null here.
namespace cmd {
#define KTB_WEAK_BODY(name) bool name(CommandContext&) __attribute__((weak));
KTB_WEAK_BODY(Config) KTB_WEAK_BODY(ConfigDel) KTB_WEAK_BODY(Status) KTB_WEAK_BODY(KTB)
KTB_WEAK_BODY(Areas) KTB_WEAK_BODY(Dir) KTB_WEAK_BODY(Type) KTB_WEAK_BODY(BType)
KTB_WEAK_BODY(Texts) KTB_WEAK_BODY(Macros) KTB_WEAK_BODY(Cmds) KTB_WEAK_BODY(Copy)
KTB_WEAK_BODY(FCopy) KTB_WEAK_BODY(Move) KTB_WEAK_BODY(FMove) KTB_WEAK_BODY(Del)
KTB_WEAK_BODY(FDel) KTB_WEAK_BODY(DCopy) KTB_WEAK_BODY(DMove) KTB_WEAK_BODY(DDel)
KTB_WEAK_BODY(Ren) KTB_WEAK_BODY(FRen) KTB_WEAK_BODY(DRen) KTB_WEAK_BODY(Describe)
KTB_WEAK_BODY(Files) KTB_WEAK_BODY(Search) KTB_WEAK_BODY(Edit) KTB_WEAK_BODY(Append)
KTB_WEAK_BODY(Dos) KTB_WEAK_BODY(MDos) KTB_WEAK_BODY(Batch) KTB_WEAK_BODY(MBatch)
KTB_WEAK_BODY(DLoad) KTB_WEAK_BODY(Attach) KTB_WEAK_BODY(Request) KTB_WEAK_BODY(FReq)
KTB_WEAK_BODY(New) KTB_WEAK_BODY(GNew) KTB_WEAK_BODY(SSearch) KTB_WEAK_BODY(FRoute)
KTB_WEAK_BODY(ReqPack) KTB_WEAK_BODY(AllPack) KTB_WEAK_BODY(Receive) KTB_WEAK_BODY(DelKTS)
KTB_WEAK_BODY(Track) KTB_WEAK_BODY(Crc) KTB_WEAK_BODY(Export) KTB_WEAK_BODY(Compress)
KTB_WEAK_BODY(Link) KTB_WEAK_BODY(UnLink) KTB_WEAK_BODY(SendMsg) KTB_WEAK_BODY(Touch)
KTB_WEAK_BODY(LinkList) KTB_WEAK_BODY(UpLoad)
#undef KTB_WEAK_BODY
bool TextLine(CommandContext&, std::string_view) __attribute__((weak));
bool MacroLine(CommandContext&, std::string_view) __attribute__((weak));
}  // namespace cmd

namespace {

// In the order of the built-in command table.
const std::array<CommandBody, kBuiltinCommandCount> kBodies = {
    cmd::Config, cmd::ConfigDel, cmd::Status,  cmd::KTB,      cmd::Areas,    cmd::Dir,
    cmd::Type,   cmd::BType,     cmd::Texts,   cmd::Macros,   cmd::Cmds,     cmd::Copy,
    cmd::FCopy,  cmd::Move,      cmd::FMove,   cmd::Del,      cmd::FDel,     cmd::DCopy,
    cmd::DMove,  cmd::DDel,      cmd::Ren,     cmd::FRen,     cmd::DRen,     cmd::Describe,
    cmd::Files,  cmd::Search,    cmd::Edit,    cmd::Append,   cmd::Dos,      cmd::MDos,
    cmd::Batch,  cmd::MBatch,    cmd::DLoad,   cmd::Attach,   cmd::Request,  cmd::FReq,
    cmd::New,    cmd::GNew,      cmd::SSearch, cmd::FRoute,   cmd::ReqPack,  cmd::AllPack,
    cmd::Receive, cmd::DelKTS,   cmd::Track,   cmd::Crc,      cmd::Export,   cmd::Compress,
    cmd::Link,   cmd::UnLink,    cmd::SendMsg, cmd::Touch,    cmd::LinkList, cmd::UpLoad,
};

}  // namespace

CommandBody CommandBodyAt(int position) {
  if (position < 0 || position >= kBuiltinCommandCount) return nullptr;
  return kBodies[static_cast<size_t>(position)];
}

LineBody TextLineBody() { return cmd::TextLine; }
LineBody MacroLineBody() { return cmd::MacroLine; }

}  // namespace ktb
