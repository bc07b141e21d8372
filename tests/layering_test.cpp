// The layering of the libraries: every `#include "folder/..."` in a library folder (its
// code and its tests) must name a folder at or below it in the layer order
//   platform <- config <- log <- fileareas, msgbase, outbound, runner <- runshare
//   <- fileecho <- netmail <- infonet <- run <- apps
// with one sideways edge, outbound on msgbase (its attach messages), and the setup
// program beside the run on config, file areas and the file echo. A library's tests may
// include the shared test support (tests/support/) and their own folder's test headers,
// never another library's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Folders = std::set<std::string>;

Folders With(Folders below, std::initializer_list<std::string> more) {
  below.insert(more.begin(), more.end());
  return below;
}

// What each folder may include besides itself.
std::map<std::string, Folders> AllowedIncludes() {
  std::map<std::string, Folders> allowed;
  allowed["platform"] = {};
  allowed["config"] = {"platform"};
  allowed["log"] = With(allowed["config"], {"config"});
  const Folders middle = With(allowed["log"], {"log"});
  allowed["fileareas"] = middle;
  allowed["msgbase"] = middle;
  allowed["outbound"] = With(middle, {"msgbase"});
  allowed["runner"] = middle;
  allowed["runshare"] = With(middle, {"fileareas", "msgbase", "outbound", "runner"});
  allowed["fileecho"] = With(allowed["runshare"], {"runshare"});
  allowed["netmail"] = With(allowed["fileecho"], {"fileecho"});
  allowed["infonet"] = With(allowed["netmail"], {"netmail"});
  allowed["run"] = With(allowed["infonet"], {"infonet"});
  allowed["setup"] = With(allowed["fileecho"], {"fileecho"});
  allowed["apps"] = With(allowed["run"], {"run", "setup"});
  return allowed;
}

struct Include {
  std::string file;  // relative to the source tree
  int line;
  std::string target;
};

std::vector<Include> IncludesOf(const fs::path& root, const fs::path& file) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Include> out;
  std::ifstream in(file);
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    std::smatch m;
    if (std::regex_search(text, m, kInclude))
      out.push_back({fs::relative(file, root).string(), line, m[1].str()});
  }
  return out;
}

bool IsSource(const fs::path& p) {
  const std::string e = p.extension().string();
  return e == ".h" || e == ".cpp";
}

// The error of one include, empty when it is allowed.
std::string Check(const std::string& folder, const Folders& allowed, const Include& inc) {
  const size_t slash = inc.target.find('/');
  if (slash == std::string::npos) return {};  // a header of the same directory
  const std::string target = inc.target.substr(0, slash);
  const bool inTests = inc.file.find("/tests/") != std::string::npos;
  const bool testHeader = inc.target.find("/tests/") != std::string::npos;
  if (target == "tests") {
    if (inTests && inc.target.rfind("tests/support/", 0) == 0) return {};
    return "test support included outside a library's tests";
  }
  if (testHeader && target != folder) return "another library's test header";
  if (testHeader && !inTests) return "a test header included by library code";
  if (target == folder || allowed.count(target) != 0) return {};
  return "includes " + target + ", which is not below " + folder;
}

TEST(Layering, EveryIncludePointsDownTheLayers) {
  const fs::path root = KTB_SOURCE_DIR;
  std::vector<std::string> errors;
  int checked = 0;
  for (const auto& [folder, allowed] : AllowedIncludes()) {
    const fs::path dir = root / folder;
    if (!fs::is_directory(dir)) continue;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (!e.is_regular_file() || !IsSource(e.path())) continue;
      for (const Include& inc : IncludesOf(root, e.path())) {
        ++checked;
        const std::string error = Check(folder, allowed, inc);
        if (!error.empty())
          errors.push_back(inc.file + ":" + std::to_string(inc.line) + ": \"" + inc.target + "\": " + error);
      }
    }
  }
  EXPECT_GT(checked, 100);
  for (const std::string& e : errors) ADD_FAILURE() << e;
}

TEST(Layering, TheCheckCatchesWhatItMust) {
  const auto allowed = AllowedIncludes();
  const struct {
    const char* folder;
    const char* file;
    const char* target;
    bool ok;
  } cases[] = {
      {"outbound", "outbound/attach.cpp", "msgbase/message_base.h", true},   // the sideways edge
      {"msgbase", "msgbase/jam.cpp", "outbound/outbound.h", false},          // not the other way
      {"fileareas", "fileareas/x.cpp", "msgbase/message.h", false},          // sideways
      {"config", "config/x.cpp", "log/log.h", false},                        // upward
      {"fileecho", "fileecho/tic.cpp", "netmail/report.h", false},           // upward
      {"netmail", "netmail/tests/x_test.cpp", "tests/support/scratch.h", true},
      {"netmail", "netmail/x.cpp", "tests/support/scratch.h", false},
      {"netmail", "netmail/tests/x_test.cpp", "config/tests/helper.h", false},
      {"netmail", "netmail/tests/x_test.cpp", "netmail/tests/cmd_node.h", true},
      {"setup", "setup/x.cpp", "fileecho/hatch_request.h", true},
      {"setup", "setup/x.cpp", "netmail/report.h", false},
      {"apps", "apps/ktb.cpp", "run/cycle.h", true},
  };
  for (const auto& c : cases) {
    const std::string error = Check(c.folder, allowed.at(c.folder), {c.file, 1, c.target});
    EXPECT_EQ(error.empty(), c.ok) << c.file << " -> " << c.target << ": " << error;
  }
}

}  // namespace
