/*
 * Makes a terminal device the line. OpenDevice and Adopt both end in Take, which saves the
 * terminal's modes, sets raw ones and hands the descriptor to stream_. Bytes then travel through
 * stream_, while modem lines, speed, parity and break go straight to the device. fd_ and
 * haveSaved_ together tell whether there are modes to put back, so a hang-up by closing clears
 * both.
 */
#include "pc/host/line_tty.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc::host {
namespace {

// Gives the highest listed rate not above the one asked for, which needs the table in ascending
// order: 14400 gives B9600. Below 50 nothing matches and B38400 stays.
speed_t SpeedCode(uint32_t bitsPerSecond) {
  struct Entry {
    uint32_t rate;
    speed_t code;
  };
  static constexpr Entry kSpeeds[] = {
      {50, B50},       {75, B75},        {110, B110},   {134, B134},     {150, B150},
      {200, B200},     {300, B300},      {600, B600},   {1200, B1200},   {1800, B1800},
      {2400, B2400},   {4800, B4800},    {9600, B9600}, {19200, B19200}, {38400, B38400},
      {57600, B57600}, {115200, B115200}};
  speed_t best = B38400;
  for (const Entry& entry : kSpeeds) {
    if (entry.rate <= bitsPerSecond) best = entry.code;
  }
  return best;
}

}  // namespace

// Held bytes get up to a second to leave under the raw modes; the restore needs the descriptor
// still open, so closing comes last.
TtyLine::~TtyLine() {
  stream_.FlushBlocking(1000);
  if (haveSaved_) tcsetattr(fd_, TCSANOW, &saved_);
  stream_.Close();
}

std::string NotATerminalDevice(const std::string& device) {
  struct stat status;
  // A failed stat passes as no objection, which leaves it to open to report the reason.
  if (stat(device.c_str(), &status) == 0 && !S_ISCHR(status.st_mode)) {
    return device + " is not a terminal device";
  }
  return "";
}

bool TtyLine::OpenDevice(const std::string& device, std::string& error) {
  // Opened read-write, a plain file would get the caller's screen written
  // over it: only a terminal is a line.
  error = NotATerminalDevice(device);
  if (!error.empty()) return false;
  int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error = "cannot open " + device + ": " + std::strerror(errno);
    return false;
  }
  // Character devices such as /dev/null pass the check by stat but not this one.
  if (!isatty(fd)) {
    close(fd);
    error = device + " is not a terminal device";
    return false;
  }
  return Take(fd, true, error);
}

// The inherited copy is ours to close: hanging up closes it.
bool TtyLine::Adopt(int fd, std::string& error) {
  return Take(fd, true, error);
}

// Owns the descriptor from the start: on failure an owned one is closed here, so callers must not
// close it again.
bool TtyLine::Take(int fd, bool owned, std::string& error) {
  if (!MakeNonBlocking(fd)) {
    error = std::string("cannot use the line: ") + std::strerror(errno);
    if (owned) close(fd);
    return false;
  }
  fd_ = fd;
  haveSaved_ = tcgetattr(fd, &saved_) == 0;
  if (haveSaved_) {
    termios modes = saved_;
    cfmakeraw(&modes);
    // The modem lines are read here, not through hang-up signals; closing
    // must not drop DTR behind the door's back.
    modes.c_cflag |= CLOCAL | CREAD;
    modes.c_cflag &= ~HUPCL;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &modes);
  }
  stream_.Attach(fd, false, owned);
  int lines = 0;
  // Asked once per device; the answer decides how SetOutputs hangs up.
  hasModemLines_ = ioctl(fd, TIOCMGET, &lines) == 0;
  ReadModemLines();
  return true;
}

void TtyLine::ReadModemLines() {
  if (!stream_.IsOpen() || stream_.PeerGone()) {
    inputs_ = {};
    return;
  }
  int lines = 0;
  if (!hasModemLines_ || ioctl(stream_.fd(), TIOCMGET, &lines) != 0) {
    // Fixed inputs stand in for lines that cannot be read, so only the stream's end changes them.
    inputs_ = {true, true, false, true};
    return;
  }
  inputs_.cts = (lines & TIOCM_CTS) != 0;
  inputs_.dsr = (lines & TIOCM_DSR) != 0;
  inputs_.ri = (lines & TIOCM_RI) != 0;
  inputs_.dcd = (lines & TIOCM_CD) != 0;
}

void TtyLine::Service() {
  // Flushing first lets a failed write show in the inputs in the same pass.
  stream_.Flush();
  ReadModemLines();
}

std::optional<ReceivedByte> TtyLine::Receive() {
  std::optional<uint8_t> value = stream_.Read();
  if (!value) return std::nullopt;
  return ReceivedByte{*value, 0};
}

void TtyLine::SetOutputs(bool dtr, bool rts) {
  if (!stream_.IsOpen()) return;
  if (!hasModemLines_) {
    // A device without modem lines hangs up by being closed.
    if (dtr_ && !dtr) {
      // Must run before the next two lines, which clear what it tests.
      EmergencyRestore();
      haveSaved_ = false;
      fd_ = -1;
      stream_.Close();
    }
    dtr_ = dtr;
    return;
  }
  // Only changes reach the device: with DTR up and RTS down, a call for the reverse drops DTR and
  // raises RTS.
  int raise = (dtr && !dtr_ ? TIOCM_DTR : 0) | (rts && !rts_ ? TIOCM_RTS : 0);
  int drop = (!dtr && dtr_ ? TIOCM_DTR : 0) | (!rts && rts_ ? TIOCM_RTS : 0);
  if (drop != 0) {
    // Dropping DTR may end the call, so the last bytes go first.
    if (!dtr && dtr_) stream_.FlushBlocking(1000);
    ioctl(stream_.fd(), TIOCMBIC, &drop);
  }
  if (raise != 0) ioctl(stream_.fd(), TIOCMBIS, &raise);
  dtr_ = dtr;
  rts_ = rts;
}

void TtyLine::SetLine(const LineSettings& settings) {
  termios modes;
  if (!stream_.IsOpen() || tcgetattr(stream_.fd(), &modes) != 0) return;
  speed_t speed = SpeedCode(settings.bitsPerSecond);
  cfsetispeed(&modes, speed);
  cfsetospeed(&modes, speed);
  modes.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
#ifdef CMSPAR
  modes.c_cflag &= ~CMSPAR;
#endif
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // Clamped to 5 to 8, then used as an index: 7 gives entry 2, CS7.
  modes.c_cflag |= kSizes[(settings.dataBits < 5   ? 5
                           : settings.dataBits > 8 ? 8
                                                   : settings.dataBits) -
                          5];
  if (settings.stopBits == 2) modes.c_cflag |= CSTOPB;
  switch (settings.parity) {
    case 'O':
      modes.c_cflag |= PARENB | PARODD;
      break;
    case 'E':
      modes.c_cflag |= PARENB;
      break;
#ifdef CMSPAR
    case 'M':
      // With CMSPAR the parity bit is constant, and PARODD makes it mark instead of space.
      modes.c_cflag |= PARENB | PARODD | CMSPAR;
      break;
    case 'S':
      modes.c_cflag |= PARENB | CMSPAR;
      break;
#endif
    default:
      break;
  }
  // Output already given to the device leaves under the old settings.
  tcsetattr(stream_.fd(), TCSADRAIN, &modes);
}

void TtyLine::SetBreak(bool on) {
  if (stream_.IsOpen()) ioctl(stream_.fd(), on ? TIOCSBRK : TIOCCBRK);
}

void TtyLine::AddPollDescriptors(std::vector<pollfd>& fds, bool wantInput) {
  stream_.AddPollDescriptor(fds, wantInput);
}

// Keeps haveSaved_ and fd_ as they are, so a repeated call just sets the same modes again.
void TtyLine::EmergencyRestore() {
  if (haveSaved_ && fd_ >= 0) tcsetattr(fd_, TCSANOW, &saved_);
}

}  // namespace pc::host
