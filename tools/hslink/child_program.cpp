#include "hslink/child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

#include "pc/host/non_blocking.h"

namespace hslink {

std::atomic<pid_t> runningChild{0};

namespace {

constexpr size_t kChunk = 64 * 1024;
// Often enough that a wait the caller sees ends on time.
constexpr int kWatchMilliseconds = 250;
constexpr int kLastBytesMilliseconds = 5000;
constexpr auto kKillAfter = std::chrono::seconds(5);
constexpr auto kAskEvery = std::chrono::milliseconds(kWatchMilliseconds);
using Clock = std::chrono::steady_clock;
using pc::host::CloseOnExec;
using pc::host::MakeNonBlocking;
// "*", ZDLE, "B", "08": the hex header of a ZFIN frame.
constexpr std::string_view kZfinHeader =
    "*\x18"
    "B08";

class LineSplitter {
 public:
  explicit LineSplitter(const std::function<void(std::string_view)>& onLine) : onLine_(onLine) {}

  void Take(std::string_view bytes) {
    for (char c : bytes) {
      if (c == '\r' || c == '\n') {
        Flush();
      } else {
        pending_ += c;
      }
    }
  }

  void Flush() {
    std::string_view line = pending_;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    if (!line.empty() && onLine_) onLine_(line);
    pending_.clear();
  }

 private:
  const std::function<void(std::string_view)>& onLine_;
  std::string pending_;
};

// Appends what can be read now; false at the end of the stream or an error.
bool ReadSome(int fd, std::string& into) {
  char buffer[kChunk];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, static_cast<size_t>(n));
  if (n == 0) return false;
  return n > 0 || errno == EINTR || errno == EAGAIN;
}

// Writes what can be written now; false on an error.
bool WriteSome(int fd, std::string& pending) {
  ssize_t n = write(fd, pending.data(), pending.size());
  if (n > 0) pending.erase(0, static_cast<size_t>(n));
  return n >= 0 || errno == EINTR || errno == EAGAIN;
}

void ReadAllNow(int fd, std::string& into) {
  while (true) {
    size_t before = into.size();
    if (!ReadSome(fd, into) || into.size() == before) return;
  }
}

void WriteAllWithin(int fd, std::string& pending, int milliseconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (!pending.empty() && std::chrono::steady_clock::now() < deadline) {
    pollfd out{fd, POLLOUT, 0};
    if (poll(&out, 1, 100) > 0 && !WriteSome(fd, pending)) return;
  }
}

[[noreturn]] void BecomeChild(const std::vector<std::string>& argv, const std::string& directory,
                              pid_t parent, int lineEnd, int stderrFd) {
  // The signal is set after the fork, so a parent that died in between is
  // looked for once more.
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(126);
  dup2(lineEnd, STDIN_FILENO);
  dup2(lineEnd, STDOUT_FILENO);
  if (stderrFd >= 0) dup2(stderrFd, STDERR_FILENO);
  if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execvp(args[0], args.data());
  _exit(127);
}

ChildEnd EndOf(int status) {
  ChildEnd end;
  if (WIFEXITED(status)) {
    end.exited = true;
    end.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    end.signal = WTERMSIG(status);
  }
  return end;
}

// Copies between the line and the child's socket until the child ends.
class Relay {
 public:
  Relay(pid_t pid, LineFds line, int socketFd, int stderrFd, const ChildWatch& watch)
      : pid_(pid),
        line_(line),
        socket_(socketFd),
        stderr_(stderrFd),
        watch_(watch),
        lines_(watch.onLine) {
    exitFd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  }
  ~Relay() {
    if (exitFd_ >= 0) close(exitFd_);
  }

  int RunUntilExit() {
    int status = 0;
    while (true) {
      pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_ || (done < 0 && errno != EINTR)) break;
      bool heard = PollOnce();
      CheckEnding(heard);
    }
    FinishAfterExit();
    return status;
  }

  // What came from the line that the child was not given, in line order.
  std::string NotGiven() { return toChild_ + heldBack_; }
  ChildEnding Ending() const { return ending_; }

 private:
  // True when bytes came in from the line.
  bool PollOnce() {
    enum { kLineIn, kLineOut, kSocket, kStderr, kExit, kCount };
    pollfd fds[kCount] = {
        {lineOpen_ && toChild_.size() < kChunk ? line_.in : -1, POLLIN, 0},
        {lineOpen_ && !toLine_.empty() ? line_.out : -1, POLLOUT, 0},
        {socket_, 0, 0},
        {stderr_, POLLIN, 0},
        {exitFd_, POLLIN, 0},
    };
    if (toLine_.size() < kChunk) fds[kSocket].events |= POLLIN;
    if (!toChild_.empty()) fds[kSocket].events |= POLLOUT;
    // Without a process descriptor the exit is noticed on a short poll.
    int timeout = exitFd_ >= 0 ? kWatchMilliseconds : 20;
    if (poll(fds, kCount, timeout) <= 0) return false;
    size_t heardBefore = heard_;
    if ((fds[kLineIn].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && !TakeFromLine()) {
      LineGone();
    }
    if ((fds[kSocket].revents & POLLIN) != 0) ReadSome(socket_, toLine_);
    // Both ends are non-blocking: what was just read goes on at once, not a
    // poll later.
    if (!lineOpen_) toLine_.clear();
    if (!toLine_.empty()) SendToLine();
    if (!toChild_.empty()) WriteSome(socket_, toChild_);
    if ((fds[kStderr].revents & (POLLIN | POLLHUP)) != 0) ReadStderr();
    return heard_ != heardBefore;
  }

  void SendToLine() {
    size_t before = toLine_.size();
    if (!WriteSome(line_.out, toLine_)) return LineGone();
    if (toLine_.size() != before) lastMoved_ = Clock::now();
  }

  // A session ends with the sender's "OO" after the ZFIN frames; what comes
  // after it belongs to whatever follows on the line (the next session's
  // first frame, the door's screen), so the child, which may read past the
  // "OO" before it exits, is not given it.
  bool TakeFromLine() {
    std::string fresh;
    bool open = ReadSome(line_.in, fresh);
    if (!fresh.empty()) {
      heard_ += fresh.size();
      lastMoved_ = Clock::now();
      if (watch_.onLineBytes) watch_.onLineBytes(fresh);
    }
    if (sessionOver_) {
      heldBack_ += fresh;
      return open;
    }
    // The last few bytes of the previous read, so that a frame split over
    // two reads is still seen.
    std::string window = recent_ + fresh;
    size_t carried = recent_.size();
    size_t from = 0;
    if (!zfinSeen_) {
      size_t at = window.find(kZfinHeader);
      zfinSeen_ = at != std::string::npos;
      from = zfinSeen_ ? at + kZfinHeader.size() : 0;
    }
    size_t oo = zfinSeen_ ? window.find("OO", from) : std::string::npos;
    size_t keep = std::min<size_t>(window.size(), kZfinHeader.size());
    recent_ = window.substr(window.size() - keep);
    if (oo != std::string::npos) {
      sessionOver_ = true;
      size_t cut = oo + 2 > carried ? oo + 2 - carried : 0;
      toChild_.append(fresh, 0, cut);
      heldBack_.append(fresh, cut);
      return open;
    }
    toChild_ += fresh;
    return open;
  }

  // The far end hung up: the child reads the end of its input, and is ended,
  // as a program on a line whose stream has ended may wait or spin for ever.
  void LineGone() {
    if (!lineOpen_) return;
    lineOpen_ = false;
    toLine_.clear();
    // One to be killed outright is killed before it can see the end of its
    // input: rz that reads it gives up by itself and deletes its file.
    if (watch_.killWhenLineGone) EndChild(ChildEnding::kLineGone);
    shutdown(socket_, SHUT_WR);
    EndChild(ChildEnding::kLineGone);
  }

  void EndChild(ChildEnding why) {
    if (termSent_) return;
    bool outright = why == ChildEnding::kLineGone && watch_.killWhenLineGone;
    kill(pid_, outright ? SIGKILL : SIGTERM);
    killSent_ = outright;
    termSent_ = Clock::now();
    ending_ = why;
  }

  void ReadStderr() {
    std::string text;
    if (!ReadSome(stderr_, text)) stderr_ = -1;
    lines_.Take(text);
  }

  void CheckEnding(bool heard) {
    auto now = Clock::now();
    if (termSent_) {
      if (!killSent_ && now - *termSent_ > kKillAfter) {
        kill(pid_, SIGKILL);
        killSent_ = true;
      }
      return;
    }
    if (watch_.giveUp && (heard || now - lastAsked_ > kAskEvery)) {
      lastAsked_ = now;
      if (watch_.giveUp()) return EndChild(ChildEnding::kGivenUp);
    }
    auto quiet = watch_.quietLimit;
    if (quiet.count() > 0 && now - lastMoved_ > quiet) EndChild(ChildEnding::kStalled);
  }

  // What the child wrote before it ended still goes down the line.
  void FinishAfterExit() {
    ReadAllNow(socket_, toLine_);
    if (lineOpen_) WriteAllWithin(line_.out, toLine_, kLastBytesMilliseconds);
    while (stderr_ >= 0) ReadStderr();
    lines_.Flush();
  }

  pid_t pid_;
  LineFds line_;
  int socket_;
  int stderr_;
  int exitFd_ = -1;
  const ChildWatch& watch_;
  LineSplitter lines_;
  bool lineOpen_ = true;
  std::string toChild_;
  std::string heldBack_;
  std::string recent_;
  bool zfinSeen_ = false;
  bool sessionOver_ = false;
  std::string toLine_;
  size_t heard_ = 0;  // bytes taken from the line
  Clock::time_point lastMoved_ = Clock::now();
  Clock::time_point lastAsked_{};
  std::optional<Clock::time_point> termSent_;
  bool killSent_ = false;
  ChildEnding ending_ = ChildEnding::kByItself;
};

}  // namespace

ChildEnd RunChild(const std::vector<std::string>& argv, const std::string& workingDirectory,
                  LineFds line, const ChildWatch& watch) {
  int pair[2];
  if (argv.empty() || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {};
  int errors[2] = {-1, -1};
  if (watch.onLine && pipe2(errors, O_CLOEXEC) != 0) errors[0] = errors[1] = -1;
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) BecomeChild(argv, workingDirectory, parent, pair[1], errors[1]);
  if (errors[1] >= 0) close(errors[1]);
  ChildEnd end;
  if (pid > 0) {
    runningChild = pid;
    MakeNonBlocking(pair[0], CloseOnExec::kNo);  // SOCK_CLOEXEC already
    // The caller of RunChild puts the line's flags back (LineModes); the
    // descriptor flags are the caller's and stay as they are.
    MakeNonBlocking(line.in, CloseOnExec::kNo);
    MakeNonBlocking(line.out, CloseOnExec::kNo);
    Relay relay(pid, line, pair[0], errors[0], watch);
    int status = relay.RunUntilExit();
    runningChild = 0;
    end = EndOf(status);
    end.ending = relay.Ending();
    // Given to the child but not read by it, then never given to it. The
    // child's end is blocking, as the program expects of a line.
    char buffer[kChunk];
    for (ssize_t n; (n = recv(pair[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
      end.unread.append(buffer, static_cast<size_t>(n));
    }
    end.unread += relay.NotGiven();
  }
  for (int fd : {pair[0], pair[1], errors[0]}) {
    if (fd >= 0) close(fd);
  }
  return end;
}

struct LineModes::Saved {
  termios modes{};
};

LineModes::LineModes(int fd) : fd_(fd), flags_(fcntl(fd, F_GETFL)), saved_(new Saved) {
  terminal_ = tcgetattr(fd_, &saved_->modes) == 0;
}

LineModes::~LineModes() {
  if (flags_ >= 0) fcntl(fd_, F_SETFL, flags_);
  if (terminal_) tcsetattr(fd_, TCSANOW, &saved_->modes);
  delete saved_;
}

std::optional<std::string> FindHostProgram(const std::vector<std::string>& names) {
  std::vector<std::string> directories;
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest = path;
    while (!rest.empty()) {
      size_t colon = rest.find(':');
      std::string_view entry = rest.substr(0, colon);
      if (!entry.empty() && entry.front() == '/') directories.emplace_back(entry);
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  for (const char* usual : {"/usr/local/bin", "/usr/bin", "/bin"}) directories.push_back(usual);
  for (const std::string& name : names) {
    for (const std::string& directory : directories) {
      std::string candidate = directory + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return std::nullopt;
}

}  // namespace hslink
