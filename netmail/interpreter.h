// The command interpreter: executes the text of one message, line by line, on behalf of
// one user, and collects the answers in the run's report.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/users.h"
#include "netmail/netmail_run.h"

namespace ktb {

// Executes the text of the run's work message for the user: the report is begun for the
// work message's sender (or, in InfoNetMode, for whoever the work message's header names)
// and finished at the end, unless a cut ended the message. Sets the shell marker of a
// message from the companion shell.
void ExecuteMessage(NetmailRun& run, UserRecord& user);

// The echo of a command line with the passwords it carries masked: the password fields
// of Config user and route-link lines and the value of a Config KindlyPwd line.
std::string MaskPasswords(std::string_view line);

// A line's words, split at every blank (two blanks in a row give an empty word).
std::vector<std::string> SplitWords(std::string_view line);

}  // namespace ktb
