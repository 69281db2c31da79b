#include "pc/ending_signals.h"

#include <signal.h>

#include <iterator>

namespace pc {
namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// Everything the handler reads is set before the handlers are installed.
Machine* volatile gMachine = nullptr;
volatile sig_atomic_t gInstalled[std::size(kEndingSignals)] = {};
volatile sig_atomic_t gGraceful = 0;
volatile sig_atomic_t gPendingSignal = 0;

bool LeavesTheRunToClose(int signal) {
  return gGraceful != 0 && gPendingSignal == 0 && signal != SIGQUIT;
}

// The signal is blocked while its handler runs: raised again after the
// default action is back, it takes its default course on return.
void OnEndingSignal(int signal) {
  if (LeavesTheRunToClose(signal)) {
    gPendingSignal = signal;
    return;
  }
  if (Machine* machine = gMachine) machine->RunEmergencyCleanups();
  ::signal(signal, SIG_DFL);
  raise(signal);
}

bool HasDefaultAction(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

}  // namespace

EndingSignalGuard::EndingSignalGuard(Machine& machine) {
  if (gMachine != nullptr) return;
  gMachine = &machine;
  active_ = true;
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  action.sa_flags = 0;
  // A second ending signal waits: the cleanups run once, undisturbed.
  sigemptyset(&action.sa_mask);
  for (int ending : kEndingSignals) sigaddset(&action.sa_mask, ending);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    struct sigaction current {};
    sigaction(kEndingSignals[i], nullptr, &current);
    if (!HasDefaultAction(current)) continue;
    gInstalled[i] = sigaction(kEndingSignals[i], &action, nullptr) == 0;
  }
}

EndingSignalGuard::~EndingSignalGuard() {
  if (!active_) return;
  for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
    if (!gInstalled[i]) continue;
    gInstalled[i] = 0;
    struct sigaction current {};
    sigaction(kEndingSignals[i], nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == OnEndingSignal) {
      signal(kEndingSignals[i], SIG_DFL);
    }
  }
  gMachine = nullptr;
  gGraceful = 0;
  gPendingSignal = 0;
}

void EndingSignalGuard::SetGraceful(bool graceful) {
  gGraceful = graceful ? 1 : 0;
}

int EndingSignalGuard::PendingSignal() {
  return gPendingSignal;
}

}  // namespace pc
