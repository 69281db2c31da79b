#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace hslink {

// Why a child ended: by itself, or ended by this program, and for what.
enum class ChildEnding {
  kByItself,
  kGivenUp,   // ChildWatch::giveUp said so
  kLineGone,  // the caller hung up, or the line's stream ended
  kStalled,   // nothing moved on the line for ChildWatch::quietLimit
};

struct ChildEnd {
  bool exited = false;  // false: ended by a signal (or never started)
  int exitCode = -1;
  int signal = 0;
  ChildEnding ending = ChildEnding::kByItself;
  // Bytes that came in from the line for the child and that it never read.
  std::string unread;
  bool Succeeded() const { return exited && exitCode == 0; }
};

struct ChildWatch {
  // Each line the child writes to its standard error, without line ends or
  // the blanks progress displays pad with; empty lines are not passed. Without
  // it the child's standard error is this program's.
  std::function<void(std::string_view line)> onLine;
  // Each piece of what comes in from the line, before the child is given it.
  std::function<void(std::string_view bytes)> onLineBytes;
  // Asked four times a second and whenever bytes came in from the line: true ends
  // the child (SIGTERM, then SIGKILL).
  std::function<bool()> giveUp;
  // The child is ended as well when no byte has moved on the line, either
  // way, for this long (a caller whose program froze, a child that spins);
  // zero: no limit. A line that is gone ends the child at once.
  std::chrono::milliseconds quietLimit{0};
  // A line that is gone kills the child outright instead of asking it to end.
  // For a receiver that keeps a broken file to resume from: lrzsz's rz exits
  // from its SIGTERM handler, and one that lands while its buffer is being
  // written writes that block twice, so the file no longer matches the
  // sender's; left to end by itself, it deletes the file.
  bool killWhenLineGone = false;
};

// The child now running, for a signal handler that passes signals on.
extern std::atomic<pid_t> runningChild;

// Runs a transfer program in `workingDirectory` with the line as its
// standard input and output. It talks to the line through a socket pair
// that this process relays, for two reasons: the lrzsz programs flush the
// terminal when they end, which on a pseudo-terminal throws away their own
// last bytes (the "OO" that ends a session) before the far end has read
// them; and whatever the far end sent that the child did not read is given
// back in `unread` instead of being lost with it. The line is left
// non-blocking; LineModes puts its flags back. The child dies with this
// program (a parent-death signal), so that a program killed outright does
// not leave it holding the line.
struct LineFds {
  int in = 0;
  int out = 1;
};
ChildEnd RunChild(const std::vector<std::string>& argv, const std::string& workingDirectory,
                  LineFds line, const ChildWatch& watch);

// The caller's line as this program found it: the lrzsz programs change its
// terminal settings and file flags, and one that is killed leaves them so.
class LineModes {
 public:
  explicit LineModes(int fd);
  ~LineModes();
  LineModes(const LineModes&) = delete;
  LineModes& operator=(const LineModes&) = delete;

 private:
  int fd_;
  int flags_ = -1;
  bool terminal_ = false;
  struct Saved;
  Saved* saved_ = nullptr;
};

// The first executable of these names: in the host PATH when the environment
// has one (the door gives its DOS PATH, which names no host directory), then
// in the usual program directories.
std::optional<std::string> FindHostProgram(const std::vector<std::string>& names);

}  // namespace hslink
