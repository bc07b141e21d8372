/*
 * Runs one CommandLine through the shell. The steps run in order: find the command processor, take
 * the line's own redirections out of a copy of the line, build the quoted shell text, open each
 * redirection file in this process, then spawn "shell [parameters] -c text" with those files
 * duplicated onto descriptors 0, 1 and 2, and wait for it. Any failing step returns a result word
 * whose high byte names its class. Because the order is fixed, no child is started when lookup,
 * parsing, quoting or opening a file fails.
 */
#include "runner/run_program.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "config/text.h"
#include "platform/ascii.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/system.h"
#include "runner/redirections.h"
#include "runner/run_result.h"

extern char** environ;

namespace ktb {

namespace {

constexpr const char* kDefaultShell = "/bin/sh";
constexpr const char* kNullDevice = "/dev/null";

// A bare name is searched with FindOnPath. A name containing '/' must be absolute and executable,
// so a relative path such as "bin/sh" yields nullopt.
std::optional<std::string> ProgramPath(std::string_view name) {
  if (name.find('/') == std::string_view::npos) return FindOnPath(name);
  if (!IsAbsolutePath(name) || !IsExecutableFile(name)) return std::nullopt;
  return ResolveExisting(name);
}

// The file of one redirection, opened in the parent so that a failure stops everything
// before the child exists. "NUL" is the null device, as the command strings of DOS
// nodes write it.
File OpenRedirection(const Redirection& r, bool input) {
  // The comparison ignores case, so "nul" and "Nul" also open the null device.
  const std::string_view name = EqualsNoCase(r.name, "NUL") ? std::string_view(kNullDevice) : r.name;
  if (input) return File::Open(name, OpenMode::kRead);
  if (r.append) return File::Open(name, OpenMode::kAppend);
  return File::Open(name, OpenMode::kCreateTruncate);
}

// Only the low byte of the error number is kept. For example, class 0x0600 with error 2 gives
// 0x0602.
uint16_t WithErrno(uint16_t resultClass, int error) {
  return static_cast<uint16_t>(resultClass | (static_cast<unsigned>(error) & 0xFF));
}

// Owns the spawn attributes and file actions of one child.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
    // The child starts with default signal handling and nothing blocked, whatever this
    // process ignores or blocks (a pipe in a command needs SIGPIPE).
    sigset_t ignorable, none;
    sigemptyset(&ignorable);
    // Only these signals are set back to the default action in the child, and the empty mask set
    // below unblocks every signal there.
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGALRM, SIGCHLD, SIGUSR1, SIGUSR2, SIGTSTP,
                    SIGTTIN, SIGTTOU})
      sigaddset(&ignorable, sig);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr_, &ignorable);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // The dup2 is only recorded here and happens in the child at spawn time, so each File must stay
  // open until Spawn returns; that is why in, out and err live in RunProgram's scope.
  void Dup(const File& file, int stream) { posix_spawn_file_actions_adddup2(&actions_, file.fd(), stream); }
  // A directory that cannot be entered makes the spawn itself fail, which is reported as class
  // 0x03.
  void ChangeDirectory(const std::string& dir) { posix_spawn_file_actions_addchdir_np(&actions_, dir.c_str()); }
  // 0 or the error number of the failed start.
  int Spawn(const std::string& program, const std::vector<std::string>& args, pid_t& pid) {
    std::vector<char*> argv;
    // posix_spawn takes non-const char pointers; the strings in args outlive the call, and the
    // array ends with the nullptr that argv requires.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return posix_spawn(&pid, program.c_str(), &actions_, &attr_, argv.data(), environ);
  }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

uint16_t WaitResult(pid_t pid) {
  int status = 0;
  pid_t done;
  do {
    // The wait is retried when a signal interrupts it, so an interrupted wait is not reported as a
    // spawn failure.
    done = waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  if (done < 0) return WithErrno(kRunSpawnFailed, errno);
  if (WIFSIGNALED(status)) return WithErrno(kRunSignalled, WTERMSIG(status));
  return static_cast<uint16_t>(WEXITSTATUS(status) & 0xFF);
}

}  // namespace

std::optional<CommandProcessor> FindCommandProcessor() {
  // COMSPEC is split at blanks: the first word is the program and the rest become parameters
  // placed before "-c".
  std::vector<std::string> words = BlankSeparatedWords(GetEnv("COMSPEC"));
  if (words.empty()) words.emplace_back(kDefaultShell);
  std::optional<std::string> path = ProgramPath(words[0]);
  if (!path) return std::nullopt;
  CommandProcessor shell;
  shell.path = std::move(*path);
  shell.parameters.assign(words.begin() + 1, words.end());
  return shell;
}

uint16_t RunProgram(const CommandLine& line, std::string_view captureFile, std::string_view workingDir) {
  const std::optional<CommandProcessor> shell = FindCommandProcessor();
  if (!shell) return kRunShellNotFound;

  // The line is copied because ParseRedirections rewrites the fixed pieces and the caller's line
  // must stay unchanged.
  CommandLine command = line;
  Redirections redirections;
  if (!ParseRedirections(command, redirections)) return kRunBadRedirection;
  if (!captureFile.empty()) {
    // A capture file and an explicit standard output redirection would both claim descriptor 1, so
    // the line is refused and nothing runs.
    if (redirections.out.set) return kRunBadRedirection;
    redirections.out = {true, false, std::string(captureFile)};
  }
  // The text is built after the redirections are removed, so the shell never sees them; secrets
  // are shown here because the shell needs the real word.
  const std::optional<std::string> script = ShellText(command);
  if (!script) return kRunUnsafeLine;

  SpawnSetup setup;
  // Nobody is at the keyboard during a run.
  Redirection input = redirections.in;
  if (!input.set) input = {true, false, kNullDevice};
  const File in = OpenRedirection(input, true);
  if (!in) return WithErrno(kRunBadRedirection, in.error());
  setup.Dup(in, 0);
  File out, err;
  if (redirections.out.set) {
    out = OpenRedirection(redirections.out, false);
    if (!out) return WithErrno(kRunBadRedirection, out.error());
    setup.Dup(out, 1);
  }
  if (redirections.err.set) {
    err = OpenRedirection(redirections.err, false);
    if (!err) return WithErrno(kRunBadRedirection, err.error());
    setup.Dup(err, 2);
  }

  if (!workingDir.empty()) setup.ChangeDirectory(std::string(workingDir));

  // The shell's own path serves as argv[0].
  std::vector<std::string> args = {shell->path};
  args.insert(args.end(), shell->parameters.begin(), shell->parameters.end());
  args.emplace_back("-c");
  args.push_back(*script);
  pid_t pid = -1;
  if (const int error = setup.Spawn(shell->path, args, pid); error != 0)
    return WithErrno(kRunSpawnFailed, error);
  return WaitResult(pid);
}

}  // namespace ktb
