/*
 * Checks that a signal that ends the program first puts the host terminal and the serial lines
 * back, and that signal handling itself is restored afterwards. The killing cases run a whole
 * machine in a forked child on a pseudo-terminal, while the parent holds the other ends and
 * inspects the terminal settings, the output and a pipe written by the line. The guard is also
 * tested in the parent process, where it changes the process-wide signal actions.
 */
#include "pc/ending_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "pc/host/line_binding.h"
#include "pc/machine.h"
#include "sim_machine.h"

namespace pc {
namespace {

// A line whose host state is a mark left on a pipe when it is put back.
class MarkingLine final : public host::LineBinding {
 public:
  explicit MarkingLine(int markFd) : markFd_(markFd) {}
  void Service() override {}
  std::optional<host::ReceivedByte> Receive() override { return std::nullopt; }
  bool TransmitUnstreamed(uint8_t) override { return true; }
  host::ModemInputs Inputs() const override { return {}; }
  void SetOutputs(bool, bool) override {}
  // This runs during signal handling, so it keeps to write, which is allowed there. Each call
  // leaves one byte, which lets the parent count the calls.
  void EmergencyRestore() override {
    ssize_t ignored = write(markFd_, "L", 1);
    (void)ignored;
  }

 private:
  int markFd_;
};

// The descriptor must be non-blocking: the loop ends when read fails for lack of data, and on a
// blocking one it would wait forever.
std::string ReadAvailable(int fd) {
  std::string all;
  char buffer[256];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, n);
  return all;
}

// The door's own machine on the host clock, its console in a pseudo-terminal.
class EndingSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    tcgetattr(slave_, &original_);
    ASSERT_EQ(pipe(marks_), 0);
    fcntl(marks_[0], F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    close(slave_);
    close(master_);
    close(marks_[0]);
    close(marks_[1]);
  }
  // Compares the local, input and output flags, the ones that raw mode changes; control characters
  // and speed are not looked at.
  bool TerminalAsOriginal() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now.c_lflag == original_.c_lflag && now.c_iflag == original_.c_iflag &&
           now.c_oflag == original_.c_oflag;
  }
  // In a child: a machine with its console raw on the terminal and a line,
  // then the signal. Returns the child's wait status.
  int KilledMachine(int ending) {
    pid_t child = fork();
    if (child == 0) {
      // The machine's console uses standard input and output, so both must be the pseudo-terminal
      // before the machine is built.
      dup2(slave_, STDIN_FILENO);
      dup2(slave_, STDOUT_FILENO);
      MachineSetup setup;
      setup.config.consoleMode = ConsoleMode::kTerminal;
      Machine machine(std::move(setup));
      machine.AttachLine(1, std::make_unique<MarkingLine>(marks_[1]));
      termios raw{};
      tcgetattr(slave_, &raw);
      // Still in line mode means the console never went raw, and a later "restored" result would
      // prove nothing. Exit code 3 tells this apart from a signal that failed to end the child.
      if ((raw.c_lflag & ICANON) != 0) _exit(3);
      kill(getpid(), ending);
      _exit(4);  // not reached: the signal still ends the program
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return status;
  }
  int master_ = -1;
  int slave_ = -1;
  int marks_[2] = {-1, -1};
  termios original_{};
};

TEST_F(EndingSignalsTest, AKillPutsBackTerminalAndLinesThenEndsByTheSameSignal) {
  for (int ending : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(strsignal(ending));
    int status = KilledMachine(ending);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), ending);
    // The parent kept slave_ open, so the settings the child left are still there to be read.
    EXPECT_TRUE(TerminalAsOriginal());
    EXPECT_NE(ReadAvailable(master_).find("\x1b[0m\x1b[?25h"), std::string::npos);
    EXPECT_EQ(ReadAvailable(marks_[0]), "L") << "the line is put back too, once";
  }
}

TEST_F(EndingSignalsTest, TheGuardsEndGivesTheDefaultActionBackAndAnIgnoredSignalStaysIgnored) {
  // SIGHUP is set to ignored before the guard exists, because the guard has to find it that way.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGHUP, &ignore, &before), 0);
  sim::SimMachine sim;
  {
    EndingSignalGuard guard(sim.machine());
    EXPECT_TRUE(guard.active());
    // This second guard lives only for the expression and is refused while the first one holds the
    // signals.
    EXPECT_FALSE(EndingSignalGuard(sim.machine()).active()) << "one guard at a time";
    struct sigaction now {};
    sigaction(SIGHUP, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN) << "as under nohup";
  }
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  sigaction(SIGHUP, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
  // Signal actions belong to the whole process, so the earlier one goes back for the tests that
  // follow.
  sigaction(SIGHUP, &before, nullptr);
}

}  // namespace
}  // namespace pc
