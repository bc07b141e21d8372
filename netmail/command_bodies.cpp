// The dispatch table: the body of each built-in command by table position.
#include "netmail/command_bodies.h"

#include <array>

namespace ktb {

namespace {

// In the order of the built-in command table; nullptr where no body is built yet.
const std::array<CommandBody, kBuiltinCommandCount> kBodies = {
    cmd::Config,   //  0 Config
    cmd::ConfigDel,  //  1 ConfigDel
    cmd::Status,   //  2 Status
    cmd::KTB,      //  3 KTB
    cmd::Areas,    //  4 Areas
    cmd::Dir,      //  5 Dir
    cmd::Type,     //  6 Type
    cmd::BType,    //  7 BType
    cmd::Texts,    //  8 Texts
    cmd::Macros,   //  9 Macros
    cmd::Cmds,     // 10 Cmds
    cmd::Copy,     // 11 Copy
    cmd::FCopy,    // 12 FCopy
    cmd::Move,     // 13 Move
    cmd::FMove,    // 14 FMove
    cmd::Del,      // 15 Del
    cmd::FDel,     // 16 FDel
    cmd::DCopy,    // 17 DCopy
    cmd::DMove,    // 18 DMove
    cmd::DDel,     // 19 DDel
    cmd::Ren,      // 20 Ren
    cmd::FRen,     // 21 FRen
    cmd::DRen,     // 22 DRen
    cmd::Describe, // 23 Describe
    cmd::Files,    // 24 Files
    cmd::Search,   // 25 Search
    cmd::Edit,     // 26 Edit
    cmd::Append,   // 27 Append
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
    cmd::FRoute,   // 39 FRoute
    cmd::ReqPack,  // 40 ReqPack
    cmd::AllPack,  // 41 AllPack
    cmd::Receive,  // 42 Receive
    cmd::DelKTS,   // 43 DelKTS
    cmd::Track,    // 44 Track
    cmd::Crc,      // 45 Crc
    cmd::Export,   // 46 Export
    cmd::Compress, // 47 Compress
    cmd::Link,     // 48 Link
    cmd::UnLink,   // 49 UnLink
    cmd::SendMsg,  // 50 SendMsg
    cmd::Touch,    // 51 Touch
    cmd::LinkList, // 52 LinkList
    cmd::UpLoad,   // 53 UpLoad
};

}  // namespace

CommandBody CommandBodyAt(int position) {
  if (position < 0 || position >= kBuiltinCommandCount) return nullptr;
  return kBodies[static_cast<size_t>(position)];
}

}  // namespace ktb
