/*
 * Forks a child that searches an archive and sends the entry it finds back through a pipe.
 * ReadInChild limits itself before it opens the archive, while TakeReport in the parent collects
 * the report against a deadline. EndedWell then reaps the child, killing it first if the report
 * was not taken. Text is returned only after a marked report and a clean exit.
 */
#include "pc/archive_description.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

namespace pc {
namespace {

const std::vector<std::string> kDescriptionNames = {"FILE_ID.DIZ", "DESC.SDI"};
constexpr char kFoundMark = 'F';

using Clock = std::chrono::steady_clock;

// The address space the process has now, in bytes; 0 when unknown.
size_t CurrentAddressSpace() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return 0;
  unsigned long pages = 0;
  int read = std::fscanf(statm, "%lu", &pages);
  std::fclose(statm);
  return read == 1 ? pages * static_cast<size_t>(sysconf(_SC_PAGESIZE)) : 0;
}

void Limit(int resource, rlim_t value) {
  struct rlimit limit {
    value, value
  };
  setrlimit(resource, &limit);
}

// The reading process: the door's handlers give way to the defaults, so a
// fault here ends this process alone and runs none of the door's cleanups.
[[noreturn]] void ReadInChild(const std::string& hostPath, const ArchiveDescriptionLimits& limits,
                              int reportWrite) {
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  Limit(RLIMIT_CORE, 0);
  // This stops writes to regular files; the report still gets out because it goes through a pipe.
  Limit(RLIMIT_FSIZE, 0);
  // 3000 ms gives 4 seconds of processor time, so the parent's wall-clock deadline normally comes
  // first.
  Limit(RLIMIT_CPU, static_cast<rlim_t>(limits.milliseconds / 1000 + 1));
  // The child inherits the parent's address space, so the allowance is added to what is already
  // used. If that cannot be measured, no memory limit is set.
  if (size_t used = CurrentAddressSpace(); used > 0) Limit(RLIMIT_AS, used + limits.memoryBytes);

  std::string data;
  host::ArchiveSearch found =
      host::FindTopLevelEntry(hostPath, kDescriptionNames, limits.search, data);
  if (found == host::ArchiveSearch::kFound) {
    // The mark tells an entry without data from no entry at all, for which nothing is sent.
    std::string report = kFoundMark + data;
    for (size_t sent = 0; sent < report.size();) {
      ssize_t n = write(reportWrite, report.data() + sent, report.size() - sent);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(1);
      sent += static_cast<size_t>(n);
    }
  }
  // _exit skips exit handlers and the flushing of stdio buffers copied from the parent.
  _exit(0);
}

int MillisecondsUntil(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Everything the child reports, until it closes its end; false when the
// deadline passed first or it said more than it may.
bool TakeReport(int reportRead, size_t most, Clock::time_point deadline, std::string& report) {
  char buffer[4096];
  while (true) {
    pollfd ready{reportRead, POLLIN, 0};
    // The wait is worked out anew on each pass, so interruptions and small pieces do not restart
    // the time.
    int waited = poll(&ready, 1, MillisecondsUntil(deadline));
    if (waited < 0 && errno == EINTR) continue;
    if (waited <= 0) return false;
    ssize_t got = read(reportRead, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    report.append(buffer, static_cast<size_t>(got));
    if (report.size() > most) return false;
  }
}

bool EndedWell(pid_t pid, bool kill) {
  if (kill) ::kill(pid, SIGKILL);
  int status = 0;
  // The child is waited for even after a kill, so that it does not stay behind as a zombie.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return !kill && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

std::optional<std::string> ReadArchiveDescription(const std::string& hostPath,
                                                  const ArchiveDescriptionLimits& limits) {
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return std::nullopt;
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(limits.milliseconds);
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    ReadInChild(hostPath, limits, report[1]);
  }
  // The parent's copy of the write end must be closed, or read would never see the end of the
  // report.
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    return std::nullopt;
  }
  std::string text;
  bool taken = TakeReport(report[0], limits.search.entryBytes + 1, deadline, text);
  close(report[0]);
  // EndedWell is tested first so that the child is reaped whatever the report holds.
  if (!EndedWell(pid, !taken) || text.empty() || text.front() != kFoundMark) return std::nullopt;
  return text.substr(1);
}

}  // namespace pc
