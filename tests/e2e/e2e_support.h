#pragma once

// Helpers for running the real program with a caller on its line: the door as
// a child process, the caller's end of a pseudo-terminal or loopback socket,
// and a tmux pane for a real terminal program. Every wait polls against a
// deadline; nothing sleeps a fixed time to "wait enough".

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host_files.h"
#include "mkbbs/bbs_generator.h"

namespace e2e {

using Clock = std::chrono::steady_clock;

inline Clock::time_point DeadlineIn(double seconds) {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

using sim::ReadHostFile;

// Waits until the path exists (a pty link, a file a run leaves); false after `seconds`.
inline bool WaitForPath(const std::filesystem::path& path, double seconds) {
  auto deadline = DeadlineIn(seconds);
  while (Clock::now() < deadline) {
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// The exit code of a program a test started (-1 when a signal ended it), or
// nothing, with the program killed, when it still runs at the deadline.
inline std::optional<int> ExitCodeWithin(pid_t pid, double seconds) {
  auto deadline = DeadlineIn(seconds);
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string Shell(const std::string& command) {
  std::string output;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    output.append(buffer, got);
  }
  pclose(pipe);
  return output;
}

inline bool HaveProgram(const std::string& name) {
  return !Shell("command -v " + name + " 2>/dev/null").empty();
}

// Tests run side by side as separate processes, and each picks the ports its
// doors will listen on before they start: two that picked the same one had a
// caller reach the other test's door. A port is handed out only to the process
// that binds a Unix socket named after it in the abstract namespace; the
// socket stays open on purpose until the process ends, and the name goes with
// it, so nothing is left on disk.
inline bool ReservePortForThisProcess(int port) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Without a socket, ports go out unguarded as before.
  if (fd < 0) return true;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string name = "tandrel-test-port-" + std::to_string(port);
  std::memcpy(address.sun_path + 1, name.data(), name.size());
  auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) return true;
  close(fd);
  return false;
}

// A loopback port nobody listens on and no other test process holds, taken
// below the kernel's ephemeral range: a port from that range can be handed to
// another test's outgoing connection between this check and the door's
// listen, and the caller then reaches the wrong end.
inline int FreeLoopbackPort() {
  static unsigned next = static_cast<unsigned>(getpid()) * 7919u;
  for (int attempt = 0; attempt < 200; ++attempt) {
    int port = 20000 + static_cast<int>((next += 104729u) % 12000u);
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    bool free = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (free && ReservePortForThisProcess(port)) return port;
  }
  return -1;
}

// A child process that is always gone when this object is.
class ChildProcess {
 public:
  // Runs argv[0] with extra environment entries ("NAME=value"); standard input
  // from /dev/null, standard output and error into `outputPath`.
  ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::filesystem::path& outputPath) {
    // Everything the child needs is built before fork: it only calls what is
    // safe between fork and exec.
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) variables.emplace_back(*entry);
    variables.insert(variables.end(), environment.begin(), environment.end());
    std::vector<char*> args, envp;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    for (const std::string& entry : variables) envp.push_back(const_cast<char*>(entry.c_str()));
    args.push_back(nullptr);
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ != 0) return;
    int in = open("/dev/null", O_RDONLY);
    int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in >= 0) dup2(in, 0);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    setsid();  // no controlling terminal: the door's console stays headless
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  ~ChildProcess() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      int status;
      waitpid(pid_, &status, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // The exit code once the child has ended (-signal when killed by one), or
  // nothing when it is still running at the deadline.
  std::optional<int> WaitExit(double seconds) {
    auto deadline = DeadlineIn(seconds);
    while (!status_) {
      int status;
      pid_t done = waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
      } else if (done < 0 || Clock::now() >= deadline) {
        return std::nullopt;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// The caller's end of the line: the slave of the door's pseudo-terminal, or a
// socket to its listening port. Everything received is kept.
class CallerLine {
 public:
  // Opens the link the door makes, once it is there.
  static std::optional<CallerLine> OpenPty(const std::filesystem::path& link, double seconds) {
    auto deadline = DeadlineIn(seconds);
    while (Clock::now() < deadline) {
      int fd = open(link.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      if (fd >= 0) {
        termios modes;
        if (tcgetattr(fd, &modes) == 0) {
          cfmakeraw(&modes);
          tcsetattr(fd, TCSANOW, &modes);
        }
        return CallerLine(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  // Connects to the door's port once it listens.
  static std::optional<CallerLine> ConnectTcp(int port, double seconds) {
    auto deadline = DeadlineIn(seconds);
    while (Clock::now() < deadline) {
      int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      address.sin_port = htons(static_cast<uint16_t>(port));
      if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return CallerLine(fd);
      }
      close(fd);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
  }

  CallerLine(CallerLine&& other) noexcept
      : fd_(other.fd_),
        received_(std::move(other.received_)),
        closed_(other.closed_),
        nextFrom_(other.nextFrom_) {
    other.fd_ = -1;
  }
  CallerLine& operator=(CallerLine&& other) noexcept {
    if (this != &other) {
      HangUp();
      fd_ = other.fd_;
      received_ = std::move(other.received_);
      closed_ = other.closed_;
      nextFrom_ = other.nextFrom_;
      other.fd_ = -1;
    }
    return *this;
  }
  ~CallerLine() { HangUp(); }

  void Send(const std::string& bytes) {
    for (size_t sent = 0; sent < bytes.size() && fd_ >= 0;) {
      ssize_t n = write(fd_, bytes.data() + sent, bytes.size() - sent);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
  }

  // Reads until the bytes received since `from` hold `text`, the line closes
  // or the deadline passes.
  bool WaitFor(const std::string& text, size_t from = 0, double seconds = 20) {
    auto deadline = DeadlineIn(seconds);
    while (true) {
      if (received_.size() > from && received_.find(text, from) != std::string::npos) return true;
      if (closed_ || Clock::now() >= deadline) return false;
      ReadSome(deadline);
    }
  }

  // Reads a byte at a time until `text` has come after what the last such
  // wait found: nothing past the text is taken from the line, as what follows
  // may be for a program run on the line next (a transfer's first frame).
  bool WaitForNext(const std::string& text, double seconds = 20) {
    auto deadline = DeadlineIn(seconds);
    while (received_.find(text, nextFrom_) == std::string::npos) {
      pollfd ready{fd_, POLLIN, 0};
      if (closed_ || Clock::now() >= deadline || poll(&ready, 1, 50) < 0) return false;
      if (!(ready.revents & (POLLIN | POLLHUP))) continue;
      char byte;
      if (read(fd_, &byte, 1) != 1) {
        closed_ = true;
        return false;
      }
      received_ += byte;
    }
    nextFrom_ = received_.find(text, nextFrom_) + text.size();
    return true;
  }

  // Reads until the door closes its end (end of file, or EIO on a pty). A
  // caller that stops reading before then leaves the door on a pty waiting
  // for its last bytes to be taken, up to three seconds.
  bool WaitClosed(double seconds = 20) {
    auto deadline = DeadlineIn(seconds);
    while (!closed_ && Clock::now() < deadline) ReadSome(deadline);
    return closed_;
  }

  void HangUp() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  const std::string& received() const { return received_; }
  size_t size() const { return received_.size(); }
  int fd() const { return fd_; }

 private:
  explicit CallerLine(int fd) : fd_(fd) {}

  void ReadSome(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd one{fd_, POLLIN, 0};
    int waitMs = static_cast<int>(std::clamp<long>(left.count(), 0, 100));
    if (poll(&one, 1, waitMs) <= 0) return;
    char buffer[4096];
    ssize_t n = read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      received_.append(buffer, static_cast<size_t>(n));
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      closed_ = true;
    }
  }

  int fd_ = -1;
  std::string received_;
  bool closed_ = false;
  size_t nextFrom_ = 0;  // where WaitForNext looks from
};

// Row 1.. of a captured screen, or "" below its last line.
inline std::string Row(const std::string& screen, int row) {
  std::istringstream lines(screen);
  std::string line;
  for (int i = 1; i <= row; ++i) {
    if (!std::getline(lines, line)) return "";
  }
  return line;
}

// A real terminal, 80 columns wide, in tmux, running one shell command. The
// pane has a tmux server of its own, without the user's configuration, so
// neither a running tmux nor a .tmux.conf changes what the pane shows.
class TmuxPane {
 public:
  // Generous: on a loaded machine the first frame can be slow to come.
  static constexpr double kPatienceSeconds = 30;

  explicit TmuxPane(const std::string& command, int rows = 25)
      : tmux_("tmux -f /dev/null -L tandrel-e2e-" + std::to_string(getpid()) + "-" +
              std::to_string(Clock::now().time_since_epoch().count())) {
    Shell(tmux_ + " new-session -d -s door -x 80 -y " + std::to_string(rows) + " " +
          ShellQuoted(command));
  }
  ~TmuxPane() { Shell(tmux_ + " kill-server 2>/dev/null"); }
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  std::string Capture() { return Shell(tmux_ + " capture-pane -p -t door 2>/dev/null"); }
  // The screen with its colours as escape sequences.
  std::string CaptureWithColours() {
    return Shell(tmux_ + " capture-pane -e -p -t door 2>/dev/null");
  }
  void Keys(const std::string& keys) { Shell(tmux_ + " send-keys -t door " + keys); }
  // The terminal changes size as when its window is resized (SIGWINCH).
  void Resize(int columns, int rows) {
    Shell(tmux_ + " resize-window -t door -x " + std::to_string(columns) + " -y " +
          std::to_string(rows));
  }

  bool WaitFor(const std::string& text, double seconds = kPatienceSeconds) {
    auto deadline = DeadlineIn(seconds);
    while (Clock::now() < deadline) {
      if (Capture().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string tmux_;
};

// The sample BBS of an end-to-end run. Its door ends the pause after a
// transfer once the line has been quiet a while, rather than sitting out two
// seconds no test checks; the protocol's last bytes come well within it.
inline constexpr int kQuietAfterRunMilliseconds = 300;

inline mkbbs::BbsOptions SampleBbsOptions() {
  mkbbs::BbsOptions options;
  options.quietAfterRunMilliseconds = kQuietAfterRunMilliseconds;
  return options;
}

// A sample BBS whose COM1 is `binding`, and the real door started on it for
// a caller at 38400 bps with ANSI.
class DoorOnLine {
 public:
  DoorOnLine(const std::filesystem::path& directory, const std::string& binding, bool ansi = true) {
    mkbbs::BbsOptions options = SampleBbsOptions();
    options.serialBinding = binding;
    options.caller.connectSpeed = 38400;
    options.caller.ansiGraphics = ansi;
    tree_ = mkbbs::GenerateBbsDirectory(directory, options);
    output_ = directory / "door-output.txt";
    process_.emplace(std::vector<std::string>{TANDREL_BINARY, tree_.DoorArguments()},
                     std::vector<std::string>{"TANDREL_MACHINE=" + tree_.machineFile.string()},
                     output_);
  }

  ChildProcess& process() { return *process_; }
  const mkbbs::BbsTree& tree() const { return tree_; }
  std::string DoorLog() const {
    return ReadHostFile(tree_.HostPath(tree_.bbsDirectory + "CALLERS.TMP"));
  }
  std::string Output() const { return ReadHostFile(output_); }

 private:
  mkbbs::BbsTree tree_;
  std::filesystem::path output_;
  std::optional<ChildProcess> process_;
};

#ifdef CALLER_BINARY
inline constexpr const char* kCallerBinary = CALLER_BINARY;

// The caller tool with its keyboard and screen on pipes; the screen raw.
class CallerTool {
 public:
  CallerTool(const std::vector<std::string>& arguments, const std::filesystem::path& logPath,
             double patience)
      : patience_(patience) {
    std::vector<std::string> argv = {std::string(kCallerBinary), "--raw"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    int keys[2], screen[2];
    EXPECT_EQ(pipe2(keys, O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(screen, O_CLOEXEC), 0);
    pid_ = fork();
    if (pid_ == 0) {
      int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(keys[0], 0);
      dup2(screen[1], 1);
      dup2(log, 2);
      execv(args[0], args.data());
      _exit(127);
    }
    close(keys[0]);
    close(screen[1]);
    keys_ = keys[1];
    screen_ = screen[0];
  }
  ~CallerTool() {
    close(keys_);
    if (screen_ >= 0) close(screen_);
    if (!exit_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void Keys(const std::string& keys) {
    ASSERT_EQ(write(keys_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // Reads the screen until `text` has come after what the last wait found.
  bool WaitFor(const std::string& text) {
    auto deadline = DeadlineIn(patience_);
    char buffer[4096];
    while (shown_.find(text, from_) == std::string::npos && Clock::now() < deadline) {
      pollfd in{screen_, POLLIN, 0};
      if (poll(&in, 1, 100) <= 0) continue;
      ssize_t n = read(screen_, buffer, sizeof buffer);
      if (n <= 0) return false;
      shown_.append(buffer, static_cast<size_t>(n));
    }
    size_t at = shown_.find(text, from_);
    if (at == std::string::npos) return false;
    from_ = at + text.size();
    return true;
  }
  std::optional<int> WaitExit(double seconds) {
    // The screen is read on, so that the tool never waits on a full pipe.
    auto deadline = DeadlineIn(seconds);
    char buffer[4096];
    while (!exit_ && Clock::now() < deadline) {
      int status;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      pollfd in{screen_, POLLIN, 0};
      if (poll(&in, 1, 20) > 0 && read(screen_, buffer, sizeof buffer) <= 0) {
        close(screen_);
        screen_ = -1;
      }
    }
    return exit_;
  }
  const std::string& shown() const { return shown_; }

 private:
  double patience_;
  pid_t pid_ = -1;
  int keys_ = -1;
  int screen_ = -1;
  std::string shown_;
  size_t from_ = 0;
  std::optional<int> exit_;
};

#endif

}  // namespace e2e
