#include "pc/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iterator>
#include <optional>
#include <vector>

#include "pc/child_group_guard.h"
#include "pc/child_line_relay.h"
#include "pc/exec_report.h"
#include "pc/process_descriptor.h"

namespace pc {
namespace {

constexpr int kForwardedSignals[] = {SIGHUP, SIGTERM, SIGINT};
constexpr int kKindCtrlC = 1;
constexpr int kKindCriticalError = 2;
constexpr int kLineFlushMilliseconds = 5000;
// The line's modem inputs are looked at this often while nothing else wakes the wait.
constexpr int kLineCheckMilliseconds = 200;

// What the handlers touch; set before they are installed.
volatile pid_t gChildGroup = 0;
int gSignalPipe[2] = {-1, -1};

// The signal is noted before the child is told: the child's end can wake the
// wait at once (the handler may run on another thread), and the wait must
// then already find the signal it ended by.
void OnSignalWhileChildRuns(int signal) {
  int saved = errno;
  unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] ssize_t ignored = write(gSignalPipe[1], &number, 1);
  if (gChildGroup > 0) kill(-gChildGroup, signal);
  errno = saved;
}

bool IsIgnored(int signal) {
  struct sigaction current {};
  return sigaction(signal, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_IGN;
}

// A signal the door ignores (it was started under nohup) is neither caught
// nor passed on: the child inherits it ignored, as the door has it.
class ForwardingHandlers {
 public:
  ForwardingHandlers() {
    struct sigaction action {};
    action.sa_handler = OnSignalWhileChildRuns;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kForwardedSignals); ++i) {
      installed_[i] = !IsIgnored(kForwardedSignals[i]) &&
                      sigaction(kForwardedSignals[i], &action, &saved_[i]) == 0;
    }
  }
  ~ForwardingHandlers() {
    for (size_t i = 0; i < std::size(kForwardedSignals); ++i) {
      if (installed_[i]) sigaction(kForwardedSignals[i], &saved_[i], nullptr);
    }
  }
  ForwardingHandlers(const ForwardingHandlers&) = delete;
  ForwardingHandlers& operator=(const ForwardingHandlers&) = delete;

 private:
  struct sigaction saved_[std::size(kForwardedSignals)]{};
  bool installed_[std::size(kForwardedSignals)]{};
};

struct Pipe {
  int fds[2] = {-1, -1};
  bool Open() { return pipe2(fds, O_CLOEXEC) == 0; }
  void CloseRead() { CloseOne(fds[0]); }
  void CloseWrite() { CloseOne(fds[1]); }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  static void CloseOne(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Holds the child before its exec until the door has its group guarded: a
// program that ignores the hang-up, started before the guard and left by a
// door killed in between, would otherwise run on with nobody to end it.
void WaitForGuard(int gateRead, int gateWrite) {
  close(gateWrite);  // else the door's death would never show here
  char go = 0;
  ssize_t got;
  while ((got = read(gateRead, &go, 1)) < 0 && errno == EINTR) {
  }
  if (got != 1) _exit(127);  // the door is gone
  close(gateRead);
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void StartInChild(const HostChildSetup& setup, char* const* argv, char* const* envp,
                               int line, int consoleWrite, int reportWrite, pid_t door,
                               const int gate[2]) {
  setpgid(0, 0);
  // The door's handlers go; what it ignores stays ignored.
  for (int ending : {SIGHUP, SIGTERM, SIGINT, SIGQUIT}) {
    if (!IsIgnored(ending)) signal(ending, SIG_DFL);
  }
  signal(SIGPIPE, SIG_DFL);
  // Should the door die before the guard is up, the child hears of it at once.
  prctl(PR_SET_PDEATHSIG, SIGHUP);
  if (getppid() != door) _exit(127);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  WaitForGuard(gate[0], gate[1]);  // before the standard handles may take its number
  if (line < 0) line = open("/dev/null", O_RDWR);
  if (line < 0 || dup2(line, STDIN_FILENO) < 0 || dup2(line, STDOUT_FILENO) < 0 ||
      dup2(consoleWrite, STDERR_FILENO) < 0 ||
      (!setup.directory.empty() && chdir(setup.directory.c_str()) != 0)) {
    ReportExecFailure(reportWrite);
  }
  execve(setup.program.c_str(), argv, envp);
  ReportExecFailure(reportWrite);
}

void DrainConsole(int fd, const HostChildSetup& setup, bool& open) {
  char buffer[4096];
  while (open) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      if (setup.consoleOutput) setup.consoleOutput(std::string_view(buffer, size_t(got)));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got == 0 || errno != EAGAIN) open = false;
    break;
  }
}

class ChildWait {
 public:
  ChildWait(const HostChildSetup& setup, pid_t pid, int consoleRead)
      : setup_(setup), pid_(pid), consoleRead_(consoleRead), pidfd_(OpenProcessDescriptor(pid)) {}
  ~ChildWait() {
    if (pidfd_ >= 0) close(pidfd_);
  }

  void Run(HostChildResult& result) {
    ChildLineRelay* relay = setup_.lineRelay;
    std::vector<pollfd> fds;
    while (!Reaped(result)) {
      fds.clear();
      if (consoleOpen_) fds.push_back({consoleRead_, POLLIN, 0});
      fds.push_back({gSignalPipe[0], POLLIN, 0});
      if (pidfd_ >= 0) fds.push_back({pidfd_, POLLIN, 0});
      if (relay != nullptr) relay->AddPollDescriptors(fds);
      int ready = poll(fds.data(), fds.size(), Timeout());
      if (ready < 0 && errno != EINTR) break;
      if (consoleOpen_) DrainConsole(consoleRead_, setup_, consoleOpen_);
      TakeSignals(result);
      if (relay != nullptr) {
        relayBusy_ = relay->Pump();
        if (relay->callerGone() && !result.callerGone) CallerGone(result);
      }
      EndGroupWhenDue();
    }
    // What the child wrote last; a grandchild still holding the pipe is not waited for.
    if (consoleOpen_) DrainConsole(consoleRead_, setup_, consoleOpen_);
    TakeSignals(result);  // one that came with the child's end
    if (relay != nullptr) relay->Finish(kLineFlushMilliseconds);
  }

 private:
  using Clock = std::chrono::steady_clock;

  bool Reaped(HostChildResult& result) {
    pid_t done = waitpid(pid_, &result.waitStatus, WNOHANG);
    return done == pid_ || (done < 0 && errno == ECHILD);
  }

  void TakeSignals(HostChildResult& result) {
    unsigned char number = 0;
    while (read(gSignalPipe[0], &number, 1) == 1) {
      if (result.forwardedSignal == 0) KillAfterGrace();
      result.forwardedSignal = number;
    }
  }

  // The child gets the hang-up grace to notice its line's end by itself.
  void CallerGone(HostChildResult& result) {
    result.callerGone = true;
    hangUpAt_ = Clock::now() + std::chrono::milliseconds(setup_.hangUpGraceMilliseconds);
  }

  void KillAfterGrace() {
    auto at = Clock::now() + std::chrono::milliseconds(setup_.killGraceMilliseconds);
    if (!killAt_ || at < *killAt_) killAt_ = at;
  }

  void EndGroupWhenDue() {
    Clock::time_point now = Clock::now();
    if (hangUpAt_ && now >= *hangUpAt_) {
      hangUpAt_.reset();
      kill(-pid_, SIGHUP);
      KillAfterGrace();
    }
    if (killAt_ && !killed_ && now >= *killAt_) {
      kill(-pid_, SIGKILL);
      killed_ = true;
    }
  }

  static int MillisecondsUntil(Clock::time_point at) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at - Clock::now());
    return static_cast<int>(std::max<long>(left.count(), 0));
  }

  int Timeout() const {
    // Without a process descriptor the child's end shows as its console
    // closing, or is looked for every second.
    if (relayBusy_) return 0;
    int timeout = pidfd_ >= 0 && !killed_ ? -1 : 1000;
    auto sooner = [&timeout](int milliseconds) {
      timeout = timeout < 0 ? milliseconds : std::min(timeout, milliseconds);
    };
    if (setup_.lineRelay != nullptr && !setup_.lineRelay->callerGone()) {
      sooner(kLineCheckMilliseconds);
    }
    if (hangUpAt_) sooner(MillisecondsUntil(*hangUpAt_));
    if (killAt_ && !killed_) sooner(MillisecondsUntil(*killAt_));
    return timeout;
  }

  const HostChildSetup& setup_;
  pid_t pid_;
  int consoleRead_;
  int pidfd_;
  bool consoleOpen_ = true;
  bool killed_ = false;
  bool relayBusy_ = false;
  std::optional<Clock::time_point> hangUpAt_;
  std::optional<Clock::time_point> killAt_;
};

// The door's line is non-blocking; the child must find it blocking, as a
// program that inherits a terminal or socket expects. Both share the flags.
class BlockingWhileChildRuns {
 public:
  explicit BlockingWhileChildRuns(int fd) : fd_(fd), flags_(fd >= 0 ? fcntl(fd, F_GETFL) : -1) {
    if (flags_ >= 0) fcntl(fd_, F_SETFL, flags_ & ~O_NONBLOCK);
  }
  ~BlockingWhileChildRuns() {
    if (flags_ >= 0) fcntl(fd_, F_SETFL, flags_);
  }
  BlockingWhileChildRuns(const BlockingWhileChildRuns&) = delete;
  BlockingWhileChildRuns& operator=(const BlockingWhileChildRuns&) = delete;

 private:
  int fd_;
  int flags_;
};

}  // namespace

HostChildResult RunHostChild(const HostChildSetup& setup) {
  HostChildResult result;
  Pipe console, report, signals, gate;
  if (!console.Open() || !report.Open() || !signals.Open() || !gate.Open()) {
    result.startError = errno;
    return result;
  }
  fcntl(console.fds[0], F_SETFL, O_NONBLOCK);
  fcntl(signals.fds[0], F_SETFL, O_NONBLOCK);
  fcntl(signals.fds[1], F_SETFL, O_NONBLOCK);
  gSignalPipe[0] = signals.fds[0];
  gSignalPipe[1] = signals.fds[1];

  std::vector<std::string> argvTexts{setup.program};
  argvTexts.insert(argvTexts.end(), setup.arguments.begin(), setup.arguments.end());
  std::vector<std::string> envTexts = setup.environment;
  std::vector<char*> argv = Pointers(argvTexts);
  std::vector<char*> envp = Pointers(envTexts);

  int line = setup.lineRelay != nullptr ? setup.lineRelay->childDescriptor() : setup.lineDescriptor;
  BlockingWhileChildRuns blocking(setup.lineRelay != nullptr ? -1 : setup.lineDescriptor);
  // The signals wait until the child's group exists, so none is lost or sent astray.
  sigset_t forwarded, previous;
  sigemptyset(&forwarded);
  for (int signal : kForwardedSignals) sigaddset(&forwarded, signal);
  sigprocmask(SIG_BLOCK, &forwarded, &previous);
  ForwardingHandlers handlers;
  pid_t door = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    StartInChild(setup, argv.data(), envp.data(), line, console.fds[1], report.fds[1], door,
                 gate.fds);
  }
  if (pid < 0) {
    result.startError = errno;
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return result;
  }
  setpgid(pid, pid);
  gChildGroup = pid;
  ChildGroupGuard guard(pid);
  gate.CloseRead();
  [[maybe_unused]] ssize_t released = write(gate.fds[1], "g", 1);
  gate.CloseWrite();
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  console.CloseWrite();
  report.CloseWrite();
  if (setup.lineRelay != nullptr) setup.lineRelay->CloseChildEnd();

  result.startError = ExecFailureFrom(report.fds[0]);
  ChildWait wait(setup, pid, console.fds[0]);
  wait.Run(result);
  gChildGroup = 0;
  if (result.startError != 0) result.forwardedSignal = 0;
  return result;
}

uint16_t DosReturnCodeOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return static_cast<uint16_t>(WEXITSTATUS(waitStatus) & 0xFF);
  if (!WIFSIGNALED(waitStatus)) return 0;
  int signal = WTERMSIG(waitStatus);
  bool ending = signal == SIGINT || signal == SIGTERM || signal == SIGHUP || signal == SIGKILL ||
                signal == SIGQUIT;
  int kind = ending ? kKindCtrlC : kKindCriticalError;
  return static_cast<uint16_t>((kind << 8) | (signal & 0xFF));
}

}  // namespace pc
