// The dispatch table: the body of each built-in command by table position.
#include "netmail/command_bodies.h"

#include <array>

namespace ktb {

namespace {

// In the order of the built-in command table; nullptr where no body is built yet.
const std::array<CommandBody, kBuiltinCommandCount> kBodies = {
    nullptr,       //  0 Config
    nullptr,       //  1 ConfigDel
    cmd::Status,   //  2 Status
    cmd::KTB,      //  3 KTB
    cmd::Areas,    //  4 Areas
    cmd::Dir,      //  5 Dir
    cmd::Type,     //  6 Type
    cmd::BType,    //  7 BType
    cmd::Texts,    //  8 Texts
    cmd::Macros,   //  9 Macros
    cmd::Cmds,     // 10 Cmds
    nullptr,       // 11 Copy
    nullptr,       // 12 FCopy
    nullptr,       // 13 Move
    nullptr,       // 14 FMove
    nullptr,       // 15 Del
    nullptr,       // 16 FDel
    nullptr,       // 17 DCopy
    nullptr,       // 18 DMove
    nullptr,       // 19 DDel
    nullptr,       // 20 Ren
    nullptr,       // 21 FRen
    nullptr,       // 22 DRen
    nullptr,       // 23 Describe
    cmd::Files,    // 24 Files
    cmd::Search,   // 25 Search
    nullptr,       // 26 Edit
    nullptr,       // 27 Append
    cmd::Dos,      // 28 Dos
    cmd::MDos,     // 29 MDos
    cmd::Batch,    // 30 Batch
    cmd::MBatch,   // 31 MBatch
    cmd::DLoad,    // 32 DLoad
    cmd::Attach,   // 33 Attach
    cmd::Request,  // 34 Request
    cmd::FReq,     // 35 FReq
    cmd::New,      // 36 New
    cmd::GNew,     // 37 GNew
    cmd::SSearch,  // 38 SSearch
    nullptr,       // 39 FRoute
    cmd::ReqPack,  // 40 ReqPack
    cmd::AllPack,  // 41 AllPack
    cmd::Receive,  // 42 Receive
    cmd::DelKTS,   // 43 DelKTS
    cmd::Track,    // 44 Track
    cmd::Crc,      // 45 Crc
    nullptr,       // 46 Export
    nullptr,       // 47 Compress
    nullptr,       // 48 Link
    nullptr,       // 49 UnLink
    cmd::SendMsg,  // 50 SendMsg
    nullptr,       // 51 Touch
    nullptr,       // 52 LinkList
    nullptr,       // 53 UpLoad
};

}  // namespace

CommandBody CommandBodyAt(int position) {
  if (position < 0 || position >= kBuiltinCommandCount) return nullptr;
  return kBodies[static_cast<size_t>(position)];
}

}  // namespace ktb
