#include "hslink/child_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace hslink {

std::atomic<pid_t> runningChild{0};

namespace {

constexpr int kWatchMilliseconds = 1000;
constexpr auto kKillAfter = std::chrono::seconds(5);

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

[[noreturn]] void BecomeChild(const std::vector<std::string>& argv, const std::string& directory,
                              int stderrFd) {
  dup2(stderrFd, STDERR_FILENO);
  if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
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

}  // namespace

ChildEnd RunChild(const std::vector<std::string>& argv, const std::string& workingDirectory,
                  const ChildWatch& watch) {
  int fds[2];
  if (argv.empty() || pipe2(fds, O_CLOEXEC) != 0) return {};
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return {};
  }
  if (pid == 0) BecomeChild(argv, workingDirectory, fds[1]);
  runningChild = pid;
  close(fds[1]);

  LineSplitter lines(watch.onLine);
  std::optional<std::chrono::steady_clock::time_point> termSent;
  bool killSent = false;
  char buffer[4096];
  for (bool open = true; open;) {
    pollfd fd{fds[0], POLLIN, 0};
    int ready = poll(&fd, 1, kWatchMilliseconds);
    if (ready > 0) {
      ssize_t n = read(fds[0], buffer, sizeof buffer);
      if (n > 0) lines.Take({buffer, static_cast<size_t>(n)});
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) open = false;
    }
    if (!termSent && watch.giveUp && watch.giveUp()) {
      kill(pid, SIGTERM);
      termSent = std::chrono::steady_clock::now();
    } else if (termSent && !killSent && std::chrono::steady_clock::now() - *termSent > kKillAfter) {
      kill(pid, SIGKILL);
      killSent = true;
    }
  }
  lines.Flush();
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  runningChild = 0;
  return EndOf(status);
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
