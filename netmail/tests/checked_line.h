// One command line as the interpreter runs it: the rights and argument checks, then the
// body at the command's table position. A refused line gives its refusal text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "config/commands.h"
#include "config/config_files.h"
#include "netmail/argument_checks.h"
#include "netmail/command_bodies.h"
#include "netmail/interpreter.h"
#include "netmail/tests/cmd_node.h"

namespace ktb::testing {

// The argument text as the interpreter takes it: after the command word and its blanks.
inline std::string ArgumentTextOf(std::string_view line) {
  const size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return {};
  const size_t start = line.find_first_not_of(' ', blank);
  return start == std::string_view::npos ? std::string() : std::string(line.substr(start));
}

// dataBlock: the lines after the command line, each ended by CR (Edit, Append).
inline Lines ExecuteChecked(CmdNode& node, UserRecord& user, std::string_view text,
                            const std::string& dataBlock = {}) {
  std::vector<std::string> words = SplitWords(text);
  const int position = node.config().commands().FindCommand(words[0]);
  EXPECT_GE(position, 0) << text;
  if (position < 0) return {};
  const CommandRecord& entry = node.config().commands().entry(position);
  CheckResult checked = CheckCommandLine(entry, user, words, node.config().areas(), 2);
  if (checked.refusal != Refusal::kNone) return {RefusalText(checked)};
  Line line(node.run(), user);
  CommandContext& ctx = line.ctx();
  ctx.position = position;
  ctx.entry = &entry;
  ctx.words = words;
  ctx.args = checked.args;
  ctx.argumentText = ArgumentTextOf(text);
  ctx.dataBlock = dataBlock;
  const CommandBody body = CommandBodyAt(position);
  EXPECT_NE(body, nullptr) << text;
  if (body == nullptr) return {};
  EXPECT_FALSE(body(ctx)) << text;
  return line.Said();
}

}  // namespace ktb::testing
