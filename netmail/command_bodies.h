// The body of each built-in command, by table position.
//
// Every body is a function `bool ktb::cmd::<Name>(CommandContext&)` returning the stop
// flag (true: the report was cut and nothing more may be said). Each family of commands
// defines its bodies in its own source file of this folder (cmd_info.cpp, cmd_files.cpp,
// ...) and takes its place in the table of command_bodies.cpp. A position without a body
// yet is empty there, and its line is answered "  Not-existent command !" like an unknown
// word. Only the bodies that exist are declared here.
#pragma once

#include <string_view>

#include "config/commands.h"
#include "netmail/command_context.h"

namespace ktb {

using CommandBody = bool (*)(CommandContext&);

namespace cmd {
// Position: name (argument types).
bool Config(CommandContext&);     //  0 D
bool ConfigDel(CommandContext&);  //  1 D
bool Status(CommandContext&);     //  2
bool KTB(CommandContext&);        //  3
bool Areas(CommandContext&);      //  4
bool Dir(CommandContext&);        //  5 W
bool Type(CommandContext&);       //  6 F
bool BType(CommandContext&);      //  7 F V
bool Texts(CommandContext&);      //  8
bool Macros(CommandContext&);     //  9
bool Cmds(CommandContext&);       // 10
bool Copy(CommandContext&);       // 11 W F
bool FCopy(CommandContext&);      // 12 W F
bool Move(CommandContext&);       // 13 W F
bool FMove(CommandContext&);      // 14 W F
bool Del(CommandContext&);        // 15 W
bool FDel(CommandContext&);       // 16 W
bool DCopy(CommandContext&);      // 17 F F
bool DMove(CommandContext&);      // 18 F F
bool DDel(CommandContext&);       // 19 F
bool Ren(CommandContext&);        // 20 F N
bool FRen(CommandContext&);       // 21 F N
bool DRen(CommandContext&);       // 22 F N
bool Describe(CommandContext&);   // 23 F D
bool Files(CommandContext&);      // 24 W
bool Search(CommandContext&);     // 25 S
bool Edit(CommandContext&);       // 26 F (data block)
bool Append(CommandContext&);     // 27 F (data block)
bool Dos(CommandContext&);        // 28 D
bool MDos(CommandContext&);       // 29 D
bool Batch(CommandContext&);      // 30 (data block)
bool MBatch(CommandContext&);     // 31 (data block)
bool DLoad(CommandContext&);      // 32 W
bool Attach(CommandContext&);     // 33 T I W
bool Request(CommandContext&);    // 34 T I N A D
bool FReq(CommandContext&);       // 35 T I S
bool New(CommandContext&);        // 36 W G
bool GNew(CommandContext&);       // 37 G
bool SSearch(CommandContext&);    // 38 D
bool FRoute(CommandContext&);     // 39 F
bool ReqPack(CommandContext&);    // 40 A
bool AllPack(CommandContext&);    // 41
bool Receive(CommandContext&);    // 42 A N
bool DelKTS(CommandContext&);     // 43
bool Track(CommandContext&);      // 44
bool Crc(CommandContext&);        // 45 W
bool Export(CommandContext&);     // 46 F
bool Compress(CommandContext&);   // 47
bool Link(CommandContext&);       // 48 A
bool UnLink(CommandContext&);     // 49 A
bool SendMsg(CommandContext&);    // 50 D (data block)
bool Touch(CommandContext&);      // 51 W
bool LinkList(CommandContext&);   // 52
bool UpLoad(CommandContext&);     // 53 A N

// The bodies of "!name" lines (the text's name, without the '!') and of "#macro" lines
// and lines whose first word names a macro (the trimmed line without its '#'); the
// context's words and argument text are those of the line.
bool TextLine(CommandContext&, std::string_view name);
bool MacroLine(CommandContext&, std::string_view macroLine);

}  // namespace cmd

// The body at a table position; nullptr when it is not built (or outside 0..53).
CommandBody CommandBodyAt(int position);

// Table positions the interpreter treats specially.
constexpr int kCmdConfig = 0;
constexpr int kCmdEdit = 26;
constexpr int kCmdAppend = 27;
constexpr int kCmdBatch = 30;
constexpr int kCmdMBatch = 31;
constexpr int kCmdSendMsg = 50;

}  // namespace ktb
