#include "pc/host/terminal_mode.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <iterator>

namespace pc::host {
namespace {

constexpr char kResetSequence[] = "\x1b[0m\x1b[?25h";

// What a signal handler needs to put the terminal back: plain data only.
struct SavedTerminal {
  volatile sig_atomic_t active = 0;
  int inputFd = -1;
  int outputFd = -1;
  termios original{};
};

SavedTerminal savedTerminal;

// Signals that end the program without a crash (the terminal closing, a kill,
// keys of a terminal that still sends signals). They find no handler of the
// program's own, so without one here the shell would get a raw terminal back.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
volatile sig_atomic_t endingHandlerInstalled[std::size(kEndingSignals)] = {};

void OnEndingSignal(int signal);

void PutBack(SavedTerminal& saved) {
  if (!saved.active) return;
  saved.active = 0;
  tcsetattr(saved.inputFd, TCSAFLUSH, &saved.original);
  if (saved.outputFd >= 0) {
    ssize_t ignored = write(saved.outputFd, kResetSequence, sizeof kResetSequence - 1);
    (void)ignored;
  }
}

// Puts the terminal back, then lets the signal end the program as it would
// have: the handler was installed over the default action and reset to it on
// entry, so the signal raised again takes its default course on return.
void OnEndingSignal(int signal) {
  PutBack(savedTerminal);
  raise(signal);
}

void InstallEndingHandlers() {
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    struct sigaction current {};
    sigaction(kEndingSignals[i], nullptr, &current);
    // An ignored signal, or one the program handles itself, is left as it is.
    bool isDefault = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
    if (!isDefault) continue;
    endingHandlerInstalled[i] = sigaction(kEndingSignals[i], &action, nullptr) == 0;
  }
}

void RemoveEndingHandlers() {
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (!endingHandlerInstalled[i]) continue;
    endingHandlerInstalled[i] = 0;
    struct sigaction current {};
    sigaction(kEndingSignals[i], nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == OnEndingSignal) {
      signal(kEndingSignals[i], SIG_DFL);
    }
  }
}

}  // namespace

TerminalMode::~TerminalMode() {
  Restore();
}

bool TerminalMode::Enter(int inputFd, int outputFd) {
  // One host terminal per process: a second machine leaves it alone.
  if (active_ || savedTerminal.active) return false;
  termios original{};
  if (!isatty(inputFd) || tcgetattr(inputFd, &original) != 0) return false;
  termios raw = original;
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  savedTerminal.inputFd = inputFd;
  savedTerminal.outputFd = outputFd;
  savedTerminal.original = original;
  savedTerminal.active = 1;
  if (tcsetattr(inputFd, TCSAFLUSH, &raw) != 0) {
    savedTerminal.active = 0;
    return false;
  }
  active_ = true;
  InstallEndingHandlers();
  return true;
}

void TerminalMode::Restore() {
  if (!active_) return;
  active_ = false;
  RemoveEndingHandlers();
  PutBack(savedTerminal);
}

void TerminalMode::EmergencyRestore(void* context) {
  (void)context;
  PutBack(savedTerminal);
}

void* TerminalMode::EmergencyContext() {
  return &savedTerminal;
}

}  // namespace pc::host
