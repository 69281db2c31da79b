#include "pc/host/line_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace pc::host {
namespace {

// How often a wait for the caller looks again: a pseudo-terminal master
// reports no event when its slave is opened, only when it is closed.
constexpr int kCallerPollMilliseconds = 10;
// How long the end of a call waits for the caller's program to read the
// door's last bytes.
constexpr int kLastBytesMilliseconds = 3000;

}  // namespace

PtyLine::PtyLine(std::string link, int callerWaitMilliseconds)
    : link_(std::move(link)), waitMilliseconds_(callerWaitMilliseconds) {}

PtyLine::~PtyLine() {
  if (connected_) {
    stream_.FlushBlocking(1000);
    LetCallerReadWhatWasSent();
  }
  stream_.Close();
  RemoveLink();
}

bool PtyLine::Open(std::string& error) {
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
  if (!connected_ && answering_ && dtr_ && CallerHoldsSlave()) {
    connected_ = true;
    answering_ = false;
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
  bool wasHigh = dtr_;
  dtr_ = dtr;
  if (!dtr) {
    if (wasHigh) HangUp();
    return;
  }
  if (!connected_ && answering_) WaitForCaller();
}

void PtyLine::WaitForCaller() {
  if (!stream_.IsOpen()) {
    std::string ignored;
    if (!Open(ignored)) return;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds_);
  NoticeCaller();
  while (!connected_ && std::chrono::steady_clock::now() < deadline) {
    poll(nullptr, 0, kCallerPollMilliseconds);
    NoticeCaller();
  }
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
  int unread = 0;
  while (ioctl(slave, FIONREAD, &unread) == 0 && unread > 0 &&
         std::chrono::steady_clock::now() < deadline) {
    poll(nullptr, 0, kCallerPollMilliseconds);
  }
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
  answering_ = true;
}

void PtyLine::AddPollDescriptors(std::vector<pollfd>& fds, bool wantInput) {
  // Without a caller the master reports a hang-up on every poll; it is looked
  // at once a pass instead.
  if (connected_) stream_.AddPollDescriptor(fds, wantInput);
}

}  // namespace pc::host
