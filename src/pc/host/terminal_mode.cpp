/*
 * Switches one terminal to raw mode and back. Enter stores the original modes in the process-wide
 * savedTerminal before it changes anything. Restore and the signal-time EmergencyRestore both end
 * in PutBack, where the active flag makes whichever comes second do nothing.
 */
#include "pc/host/terminal_mode.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>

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

void PutBack(SavedTerminal& saved) {
  if (!saved.active) return;
  saved.active = 0;
  tcsetattr(saved.inputFd, TCSAFLUSH, &saved.original);
  if (saved.outputFd >= 0) {
    // The array's size counts the terminating NUL, which must not reach the terminal.
    ssize_t ignored = write(saved.outputFd, kResetSequence, sizeof kResetSequence - 1);
    (void)ignored;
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
  // A read waits for one byte and returns as soon as it is there, with no timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  savedTerminal.inputFd = inputFd;
  savedTerminal.outputFd = outputFd;
  savedTerminal.original = original;
  // Set before the modes change, so that a signal from here on finds the original modes to put
  // back.
  savedTerminal.active = 1;
  if (tcsetattr(inputFd, TCSAFLUSH, &raw) != 0) {
    savedTerminal.active = 0;
    return false;
  }
  active_ = true;
  return true;
}

void TerminalMode::Restore() {
  if (!active_) return;
  active_ = false;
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
