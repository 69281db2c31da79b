#include "pc/host/line_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

namespace pc::host {
namespace {

// How often a wait for the caller looks again: a pseudo-terminal master
// reports no event when its slave is opened, only when it is closed.
constexpr int kCallerPollMilliseconds = 10;
// How long the end of a call waits for the caller's program to read the
// door's last bytes.
constexpr int kLastBytesMilliseconds = 3000;

// The lock on a link is a name in the abstract socket namespace, derived
// from the link's full path: bound while the door lives, gone with it however
// it ends, and no file to leave behind.
int LockLink(const std::string& link) {
  std::error_code ignored;
  std::string path = std::filesystem::absolute(link, ignored).lexically_normal().string();
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1,
                             "tandrel-pty-link-%016zx", std::hash<std::string>{}(path));
  socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string HeldMessage(const std::string& link) {
  return link + " is held by another running door";
}

}  // namespace

std::string PtyLinkProblem(const std::string& link) {
  int lock = LockLink(link);
  if (lock < 0) return HeldMessage(link);
  close(lock);
  return "";
}

PtyLine::PtyLine(std::string link, int callerWaitMilliseconds)
    : link_(std::move(link)), answer_(callerWaitMilliseconds) {}

PtyLine::~PtyLine() {
  if (connected_) {
    stream_.FlushBlocking(1000);
    LetCallerReadWhatWasSent();
  }
  stream_.Close();
  RemoveLink();
  if (linkLock_ >= 0) close(linkLock_);
}

bool PtyLine::Open(std::string& error) {
  if (linkLock_ < 0) linkLock_ = LockLink(link_);
  if (linkLock_ < 0) {
    error = HeldMessage(link_);
    return false;
  }
  struct stat existing;
  if (lstat(link_.c_str(), &existing) == 0 && !S_ISLNK(existing.st_mode)) {
    error = link_ + " exists and is not a symbolic link";
    return false;
  }
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || ptsname(master) == nullptr) {
    error = std::string("cannot make a pseudo-terminal: ") + std::strerror(errno);
    if (master >= 0) close(master);
    return false;
  }
  slavePath_ = ptsname(master);
  // Open the slave once to make it raw; closing it leaves the master seeing
  // a hang-up until a caller opens it.
  int slave = open(slavePath_.c_str(), O_RDWR | O_NOCTTY);
  if (slave >= 0) {
    termios modes;
    if (tcgetattr(slave, &modes) == 0) {
      cfmakeraw(&modes);
      tcsetattr(slave, TCSANOW, &modes);
    }
    close(slave);
  }
  MakeNonBlocking(master);
  stream_.Attach(master, false);
  unlink(link_.c_str());
  if (symlink(slavePath_.c_str(), link_.c_str()) != 0) {
    error = "cannot link " + link_ + ": " + std::strerror(errno);
    stream_.Close();
    return false;
  }
  return true;
}

void PtyLine::RemoveLink() {
  char target[256];
  ssize_t n = readlink(link_.c_str(), target, sizeof target - 1);
  if (n < 0) return;
  target[n] = '\0';
  if (slavePath_ == target) unlink(link_.c_str());
}

bool PtyLine::CallerHoldsSlave() const {
  if (!stream_.IsOpen()) return false;
  pollfd one{stream_.fd(), 0, 0};
  if (poll(&one, 1, 0) < 0) return false;
  return (one.revents & POLLHUP) == 0;
}

void PtyLine::NoticeCaller() {
  if (AwaitingCaller() && CallerHoldsSlave()) {
    connected_ = true;
    answer_.Close();
  }
}

void PtyLine::Service() {
  NoticeCaller();
  if (!connected_) return;
  stream_.Flush();
  // The caller's last bytes can still be read after it closed; carrier drops
  // once they are gone.
  stream_.CheckPeer();
  if (stream_.PeerGone() && !stream_.HasBufferedInput()) {
    connected_ = false;
    stream_.Close();
    RemoveLink();
  }
}

std::optional<ReceivedByte> PtyLine::Receive() {
  if (!connected_) return std::nullopt;
  std::optional<uint8_t> value = stream_.Read();
  if (!value) return std::nullopt;
  return ReceivedByte{*value, 0};
}

bool PtyLine::Transmit(uint8_t value) {
  return connected_ ? stream_.Write(value) : true;
}

ModemInputs PtyLine::Inputs() const {
  ModemInputs inputs;
  inputs.cts = true;
  inputs.dsr = true;
  inputs.dcd = connected_;
  return inputs;
}

void PtyLine::SetOutputs(bool dtr, bool rts) {
  (void)rts;
  if (answer_.SetDtr(dtr)) HangUp();
  // After a hang-up a new pseudo-terminal waits for the next caller.
  if (AwaitingCaller() && !stream_.IsOpen()) {
    std::string ignored;
    if (!Open(ignored)) answer_.Close();
  }
  NoticeCaller();
}

// What the door wrote waits in the caller's input queue until its program
// reads it, and closing the master throws it away. Over a real line those
// bytes would already have been carried when the transmitter ran empty, so
// the end of a call gives a slow caller (a loaded machine) a moment to take
// them. The slave is opened for the question only; the caller must still be
// holding it.
void PtyLine::LetCallerReadWhatWasSent() {
  if (!CallerHoldsSlave()) return;
  int slave = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (slave < 0) return;
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kLastBytesMilliseconds);
  // Bytes just written to the master reach the caller's queue a moment
  // later: the queue is looked at only after that moment.
  int unread = 0;
  do {
    poll(nullptr, 0, kCallerPollMilliseconds);
  } while (ioctl(slave, FIONREAD, &unread) == 0 && unread > 0 &&
           std::chrono::steady_clock::now() < deadline);
  close(slave);
}

void PtyLine::HangUp() {
  // Closing the master is the caller's hang-up (EIO and SIGHUP on its side).
  if (stream_.IsOpen()) {
    if (connected_) {
      stream_.FlushBlocking(1000);
      LetCallerReadWhatWasSent();
    }
    stream_.Close();
    RemoveLink();
  }
  connected_ = false;
}

void PtyLine::AddPollDescriptors(std::vector<pollfd>& fds, bool wantInput) {
  // Without a caller the master reports a hang-up on every poll; it is looked
  // at once a pass instead.
  if (connected_) stream_.AddPollDescriptor(fds, wantInput);
}

}  // namespace pc::host
