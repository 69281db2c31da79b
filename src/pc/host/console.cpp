#include "pc/host/console.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace pc::host {
namespace {

uint64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool Usable(int fd) {
  return fcntl(fd, F_GETFL) >= 0;
}

// SIGWINCH only notes that the terminal changed size; the console looks at
// the note on its next pass (the signal has woken the machine's wait).
volatile sig_atomic_t terminalResized = 0;
struct sigaction resizeActionBefore {};

void NoteResize(int) {
  terminalResized = 1;
}

}  // namespace

ConsoleSetup ConsoleSetupFor(std::optional<ConsoleMode> mode, bool standardInputIsLine) {
  ConsoleMode chosen =
      mode.value_or(isatty(STDIN_FILENO) && isatty(STDOUT_FILENO) ? ConsoleMode::kTerminal
                                                                  : ConsoleMode::kHeadless);
  ConsoleSetup setup;
  bool keys = !standardInputIsLine && Usable(STDIN_FILENO);
  setup.inputFd = keys ? STDIN_FILENO : -1;
  if (chosen == ConsoleMode::kTerminal) {
    setup.outputFd = STDOUT_FILENO;
    setup.rawMode = keys;
  }
  return setup;
}

Console::Console(bios::TextScreen& screen, bios::Keyboard& keyboard, ConsoleSetup setup)
    : screen_(screen), keyboard_(keyboard), setup_(setup) {
  if (setup_.rawMode && setup_.inputFd >= 0) terminal_.Enter(setup_.inputFd, setup_.outputFd);
  bellsSounded_ = screen_.bellsRung();
  if (setup_.outputFd >= 0 && isatty(setup_.outputFd)) WatchTerminalSize();
}

Console::~Console() {
  if (watchingSize_) sigaction(SIGWINCH, &resizeActionBefore, nullptr);
  if (setup_.outputFd >= 0) {
    Flush();
    // The shell's prompt comes below the picture, in the terminal's own colours.
    Write("\x1b[0m\x1b[?25h\x1b[" + std::to_string(renderer_.RowsUsed()) + ";1H\r\n");
  }
  terminal_.Restore();
}

void Console::WatchTerminalSize() {
  struct sigaction action {};
  action.sa_handler = NoteResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  terminalResized = 0;
  watchingSize_ = sigaction(SIGWINCH, &action, &resizeActionBefore) == 0;
  TakeTerminalSize();
}

void Console::TakeTerminalSize() {
  winsize size{};
  if (ioctl(setup_.outputFd, TIOCGWINSZ, &size) != 0) size = winsize{};
  renderer_.SetTerminalSize(size.ws_row, size.ws_col);
}

void Console::Service() {
  uint64_t now = NowMs();
  ReadKeys(now);
  DeliverKeys();
  if (setup_.outputFd < 0) return;
  RingBells();
  if (watchingSize_ && terminalResized) {
    // A resized terminal may have reflowed or dropped what it showed: all of
    // it is drawn again, at once.
    terminalResized = 0;
    TakeTerminalSize();
    drawnOnce_ = false;
    lastDrawMs_ = 0;
  }
  bool changed = !drawnOnce_ || screen_.revision() != drawnRevision_;
  if (changed && now - lastDrawMs_ >= kRedrawIntervalMs) {
    Flush();
    lastDrawMs_ = now;
  }
}

void Console::AddPollDescriptors(std::vector<pollfd>& fds) {
  if (setup_.inputFd >= 0 && typedAhead_.empty()) fds.push_back({setup_.inputFd, POLLIN, 0});
}

void Console::Flush() {
  if (setup_.outputFd < 0) return;
  Write(renderer_.Render(screen_));
  drawnRevision_ = screen_.revision();
  drawnOnce_ = true;
}

void Console::Repaint() {
  renderer_.Invalidate();
  Flush();
}

void Console::ReadKeys(uint64_t nowMs) {
  std::vector<bios::KeyStroke> keys;
  // Keys not yet taken into the buffer hold back reading, so nothing typed is lost.
  while (setup_.inputFd >= 0 && typedAhead_.empty()) {
    pollfd fd{setup_.inputFd, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0) break;
    if ((fd.revents & POLLIN) == 0) {
      StopReading();  // hung up or closed
      break;
    }
    char bytes[256];
    ssize_t count = read(setup_.inputFd, bytes, sizeof bytes);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) break;
    if (count <= 0) {
      StopReading();  // end of input
      break;
    }
    decoder_.Feed(std::string_view(bytes, static_cast<size_t>(count)), nowMs, keys);
    typedAhead_.insert(typedAhead_.end(), keys.begin(), keys.end());
    keys.clear();
  }
  decoder_.Expire(nowMs, keys);
  typedAhead_.insert(typedAhead_.end(), keys.begin(), keys.end());
}

void Console::StopReading() {
  terminal_.Restore();
  setup_.inputFd = -1;
  keysEnded_ = true;
}

void Console::DeliverKeys() {
  while (!typedAhead_.empty() && keyboard_.Push(typedAhead_.front())) typedAhead_.pop_front();
}

void Console::RingBells() {
  // A burst of bells is one ring; the host would only queue them up.
  if (screen_.bellsRung() != bellsSounded_) Write("\a");
  bellsSounded_ = screen_.bellsRung();
}

void Console::Write(std::string_view bytes) {
  while (!bytes.empty() && setup_.outputFd >= 0) {
    ssize_t written = write(setup_.outputFd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      pollfd fd{setup_.outputFd, POLLOUT, 0};
      if (poll(&fd, 1, 1000) > 0) continue;
    }
    setup_.outputFd = -1;  // the terminal is gone; the screen is still kept
  }
}

}  // namespace pc::host
