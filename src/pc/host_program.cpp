/*
 * Starts a program by fork and exec, then watches and reaps it through the Process that
 * HostProgram owns. A failed exec is reported through a close-on-exec pipe, from which the
 * constructor takes startError before it returns. The wait status is gathered in Ended or in Kill,
 * whichever comes first, and the reaped flag then keeps the pid from being used again. Exit code
 * and ending signal are read from that stored status.
 */
#include "pc/host_program.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "pc/exec_report.h"
#include "pc/host/idle_participant.h"
#include "pc/process_descriptor.h"

extern char** environ;

namespace pc {
namespace {

constexpr int kTickMilliseconds = 55;

// The pointers refer into texts, which must outlive them unchanged; execve needs the closing null
// to find the end of argv.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Nothing of the door's goes with the program: not the caller's line, not
// a file the door holds open.
void CloseDoorDescriptorsOnExec() {
  // Marked rather than closed, so the report pipe still works until exec succeeds. Descriptors 0
  // to 2 are left out because /dev/null replaces them.
  if (close_range(3, ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
  for (int fd = 3; fd < 1024; ++fd) fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void ExecInChild(char* const* argv, int reportWrite) {
  setpgid(0, 0);
  CloseDoorDescriptorsOnExec();
  // Ignored signals and the blocked mask would survive exec, so both are reset for the program.
  for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  int quiet = open("/dev/null", O_RDWR);
  if (quiet < 0 || dup2(quiet, STDIN_FILENO) < 0 || dup2(quiet, STDOUT_FILENO) < 0 ||
      dup2(quiet, STDERR_FILENO) < 0) {
    ReportExecFailure(reportWrite);
  }
  execve(argv[0], argv, environ);
  ReportExecFailure(reportWrite);
}

}  // namespace

class HostProgram::Process final : public IdleParticipant {
 public:
  Process(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> texts{program};
    texts.insert(texts.end(), arguments.begin(), arguments.end());
    // Built before the fork, since allocating memory in the child would not be async-signal-safe.
    std::vector<char*> argv = Pointers(texts);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
      startError = errno;
      return;
    }
    pid_t child = fork();
    if (child == 0) ExecInChild(argv.data(), report[1]);
    // With the parent's copy still open, the pipe would not reach its end when a successful exec
    // closes the child's copy.
    close(report[1]);
    if (child < 0) {
      startError = errno;
      close(report[0]);
      return;
    }
    setpgid(child, child);  // here too: the group must exist before a kill is sent to it
    pid = child;
    startError = ExecFailureFrom(report[0]);
    close(report[0]);
    pidfd = OpenProcessDescriptor(child);
  }
  ~Process() override {
    Kill();
    if (pidfd >= 0) close(pidfd);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool Ended() {
    if (reaped || pid <= 0) return true;
    pid_t done = waitpid(pid, &waitStatus, WNOHANG);
    // ECHILD means there is no such child left to wait for, which counts as ended too.
    if (done == pid || (done < 0 && errno == ECHILD)) reaped = true;
    return reaped;
  }

  void Kill() {
    // Once the child is reaped its pid may belong to another process, so no signal may be sent to
    // it. Below, the negative pid addresses the whole group and the plain one the child itself.
    if (reaped || pid <= 0) return;
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    reaped = true;
  }

  void AwaitEnd(int milliseconds) {
    if (reaped || pid <= 0) return;
    // Without a process descriptor the full time is slept, even when the program ends sooner.
    if (pidfd < 0) {
      usleep(static_cast<useconds_t>(milliseconds) * 1000);
      return;
    }
    pollfd ended{pidfd, POLLIN, 0};
    while (poll(&ended, 1, milliseconds) < 0 && errno == EINTR) {
    }
  }

  void Service() override {}
  void AddPollDescriptors(std::vector<pollfd>& fds) override {
    // The descriptor turns readable when the program ends and stays so; after the reaping it would
    // end each idle wait at once, so it is left out then.
    if (pidfd >= 0 && !reaped) fds.push_back({pidfd, POLLIN, 0});
  }
  bool HoldsIdleWork() const override { return pid > 0 && !reaped; }

  pid_t pid = -1;
  int pidfd = -1;
  int startError = 0;
  int waitStatus = 0;
  bool reaped = false;
};

HostProgram::HostProgram(const std::string& program, const std::vector<std::string>& arguments)
    : process_(std::make_unique<Process>(program, arguments)) {}

HostProgram::~HostProgram() = default;

int HostProgram::startError() const {
  return process_->startError;
}

bool HostProgram::Ended() {
  return process_->Ended();
}

int HostProgram::exitCode() const {
  const Process& p = *process_;
  return p.reaped && p.pid > 0 && WIFEXITED(p.waitStatus) ? WEXITSTATUS(p.waitStatus) : -1;
}

int HostProgram::endingSignal() const {
  const Process& p = *process_;
  return p.reaped && p.pid > 0 && WIFSIGNALED(p.waitStatus) ? WTERMSIG(p.waitStatus) : 0;
}

void HostProgram::Kill() {
  process_->Kill();
}

void HostProgram::PaceTo(const Clock& clock) {
  if (clock.IsVirtual()) process_->AwaitEnd(kTickMilliseconds);
}

IdleParticipant* HostProgram::idleParticipant() {
  return process_.get();
}

}  // namespace pc
