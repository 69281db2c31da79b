#include "pc/ending_signals.h"

#include <signal.h>

#include <iterator>

namespace pc {
namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// Everything the handler reads is set before the handlers are installed.
Machine* volatile gMachine = nullptr;
volatile sig_atomic_t gInstalled[std::size(kEndingSignals)] = {};

// The handler was installed over the default action and reset to it on
// entry, so the signal raised again takes its default course on return.
void OnEndingSignal(int signal) {
  if (Machine* machine = gMachine) machine->RunEmergencyCleanups();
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
  action.sa_flags = SA_RESETHAND;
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
}

}  // namespace pc
