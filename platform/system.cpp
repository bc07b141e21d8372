#include "platform/system.h"

#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

namespace ktb {

namespace {

// Set by the stop handlers only: the one piece of process state a signal may touch.
volatile std::sig_atomic_t g_stopSignal = 0;

void RecordStop(int sig) {
  if (g_stopSignal == 0) g_stopSignal = sig;
}

// The MemAvailable line of /proc/meminfo, in Kb; -1 when there is none (old kernels).
long MemAvailableKb() {
  std::ifstream in("/proc/meminfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    std::istringstream fields(line.substr(13));
    long kb = -1;
    if (fields >> kb) return kb;
    return -1;
  }
  return -1;
}

}  // namespace

long AvailableMemoryKb() {
  const long kb = MemAvailableKb();
  if (kb >= 0) return kb;
  struct sysinfo si {};
  if (::sysinfo(&si) != 0) return 0;
  const unsigned long long bytes =
      (static_cast<unsigned long long>(si.freeram) + si.bufferram) * si.mem_unit;
  return static_cast<long>(bytes >> 10);
}

bool StdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

std::string GetEnv(const char* name) {
  const char* v = name ? std::getenv(name) : nullptr;
  return v ? std::string(v) : std::string();
}

void SleepSeconds(unsigned seconds) {
  struct timespec left {};
  left.tv_sec = static_cast<time_t>(seconds);
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

long ProcessId() { return static_cast<long>(::getpid()); }

bool ProcessExists(long pid) {
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

void IgnoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

void CatchStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = RecordStop;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a blocked read or poll returns with EINTR
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(sig, &sa, nullptr);
}

int StopSignal() { return static_cast<int>(g_stopSignal); }

void EndByStopSignal() {
  const int sig = StopSignal();
  if (sig == 0) return;
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace ktb
