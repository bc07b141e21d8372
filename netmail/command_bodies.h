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
bool Status(CommandContext&);     //  2
bool KTB(CommandContext&);        //  3
bool Areas(CommandContext&);      //  4
bool Dir(CommandContext&);        //  5 W
bool Type(CommandContext&);       //  6 F
bool BType(CommandContext&);      //  7 F V
bool Texts(CommandContext&);      //  8
bool Macros(CommandContext&);     //  9
bool Cmds(CommandContext&);       // 10
bool Files(CommandContext&);      // 24 W
bool Search(CommandContext&);     // 25 S
bool New(CommandContext&);        // 36 W G
bool GNew(CommandContext&);       // 37 G
bool SSearch(CommandContext&);    // 38 D
bool Crc(CommandContext&);        // 45 W

}  // namespace cmd

// The body at a table position; nullptr when it is not built (or outside 0..53).
CommandBody CommandBodyAt(int position);

// The bodies of "!name" lines (the text's body; name without the '!') and of "#macro"
// lines and lines whose first word is a macro (the trimmed line without a leading '#');
// the context's words and argument text are those of the line. nullptr while they are
// not built.
using LineBody = bool (*)(CommandContext&, std::string_view);
LineBody TextLineBody();
LineBody MacroLineBody();

// Table positions the interpreter treats specially.
constexpr int kCmdConfig = 0;
constexpr int kCmdEdit = 26;
constexpr int kCmdAppend = 27;
constexpr int kCmdBatch = 30;
constexpr int kCmdMBatch = 31;
constexpr int kCmdSendMsg = 50;

}  // namespace ktb
