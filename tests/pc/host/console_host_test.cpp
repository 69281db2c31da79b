/*
 * Runs the console and the terminal mode switch against real descriptors: pipes where only bytes
 * matter, pseudo-terminals where size or settings do. The console moves input to the keyboard
 * buffer and screen changes to the output each time Service is called, so the tests alternate
 * between causing something, calling Service and draining the far end. Inner scopes end the
 * console or the mode early, because part of the behaviour is what their destructors leave behind.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "pc/host/console.h"
#include "pc/host/terminal_mode.h"

namespace pc::host {
namespace {

using bios::KeyStroke;

// Owns both ends. The read end is non-blocking, so Drain returns when the pipe is empty instead of
// waiting for more.
struct Pipe {
  int read = -1;
  int write = -1;
  Pipe() {
    int fds[2];
    if (pipe(fds) == 0) {
      read = fds[0];
      write = fds[1];
      fcntl(read, F_SETFL, O_NONBLOCK);
    }
  }
  ~Pipe() {
    CloseWrite();
    if (read >= 0) close(read);
  }
  void CloseWrite() {
    if (write >= 0) close(write);
    // Marks the end as closed, so the destructor does not close the same number again after it may
    // have been given to another file.
    write = -1;
  }
  void Send(std::string_view bytes) const {
    ASSERT_EQ(::write(write, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string Drain() const {
    std::string all;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(read, buffer, sizeof buffer)) > 0) all.append(buffer, n);
    return all;
  }
};

TEST(ConsoleTest, HostKeysReachTheBufferWithoutLossAndEndOfInputStopsReading) {
  Pipe keys;
  bios::TextScreen screen;
  bios::Keyboard keyboard;
  {
    Console console(screen, keyboard, ConsoleSetup{keys.read, -1, false});
    // The first five characters after the escape are one function key, F5, so 21 keystrokes are
    // sent in all.
    keys.Send("\x1b[15~" + std::string(20, 'x'));
    console.Service();
    EXPECT_EQ(keyboard.ReadKey(), bios::FunctionKey(5));
    int taken = 0;
    while (keyboard.KeyAvailable()) taken += keyboard.ReadKey() == KeyStroke{'x', 0x2D};
    // Keys that did not fit in the keyboard buffer on the first round have to come in now that it
    // has been emptied; the count of 20 covers both rounds.
    console.Service();
    while (keyboard.KeyAvailable()) taken += keyboard.ReadKey() == KeyStroke{'x', 0x2D};
    EXPECT_EQ(taken, 20);

    std::vector<pollfd> fds;
    console.AddPollDescriptors(fds);
    EXPECT_EQ(fds.size(), 1u);
    // With the write end closed, the next read gives end of file. A descriptor in that state
    // always polls as ready, so leaving it in the list would make a waiting loop spin.
    keys.CloseWrite();
    console.Service();
    fds.clear();
    console.AddPollDescriptors(fds);
    EXPECT_TRUE(fds.empty()) << "no more polling once the input has ended";
  }
}

TEST(ConsoleTest, DrawsRingsTheBellAndFlushesWhenItEnds) {
  Pipe terminal;
  bios::TextScreen screen;
  bios::Keyboard keyboard;
  // Declared outside the scope because "ok" may be drawn by the Service call or only by the
  // destructor, and the check at the end accepts either.
  std::string second;
  {
    Console console(screen, keyboard, ConsoleSetup{-1, terminal.write, false});
    console.Service();
    std::string first = terminal.Drain();
    EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
    screen.WriteTeletype("\a\aok");
    console.Service();  // the bells at once; the text may wait for the next frame
    second = terminal.Drain();
    EXPECT_EQ(second.substr(0, 1), "\a");
    EXPECT_EQ(second.find('\a', 1), std::string::npos) << "a burst of bells rings once";
  }
  std::string last = terminal.Drain();
  EXPECT_NE((second + last).find("ok"), std::string::npos) << "the last change is drawn at the end";
  // The ending resets colours, shows the cursor and moves below the last row, so what the shell
  // prints next does not land in the picture.
  EXPECT_TRUE(last.ends_with("\x1b[0m\x1b[?25h\x1b[25;1H\r\n"));
}

// SIGWINCH makes the console draw everything again for the new size, at
// once; the handler it replaced is back when it is gone.
TEST(ConsoleTest, AResizedTerminalIsRepaintedInFull) {
  int master = -1, slave = -1;
  winsize size{25, 80, 0, 0};
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  fcntl(master, F_SETFL, O_NONBLOCK);
  auto drain = [master] {
    std::string all;
    char buffer[4096];
    for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) all.append(buffer, n);
    return all;
  };
  bios::TextScreen screen;
  bios::Keyboard keyboard;
  screen.WriteTeletype("Files queued");
  {
    Console console(screen, keyboard, ConsoleSetup{-1, slave, false});
    console.Service();
    EXPECT_NE(drain().find("Files queued"), std::string::npos);
    console.Service();
    EXPECT_EQ(drain(), "") << "nothing changed";

    size = winsize{20, 60, 0, 0};
    ASSERT_EQ(ioctl(slave, TIOCSWINSZ, &size), 0);
    // This pseudo-terminal is not the test's controlling terminal, so the size change alone sends
    // the process no signal. raise returns after the handler has run, so the next Service already
    // knows.
    raise(SIGWINCH);
    console.Service();
    std::string repaint = drain();
    EXPECT_NE(repaint.find("\x1b[2J"), std::string::npos);
    EXPECT_NE(repaint.find("Files queued"), std::string::npos);
    EXPECT_NE(repaint.find("The console needs 80x25; this terminal is 60x20."), std::string::npos);

    size = winsize{25, 80, 0, 0};
    ASSERT_EQ(ioctl(slave, TIOCSWINSZ, &size), 0);
    raise(SIGWINCH);
    console.Service();
    repaint = drain();
    EXPECT_NE(repaint.find("Files queued"), std::string::npos);
    // Back at full size the notice has to disappear, not just be drawn over in part.
    EXPECT_EQ(repaint.find("The console needs"), std::string::npos);
  }
  struct sigaction after {};
  sigaction(SIGWINCH, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_DFL);
  close(slave);
  close(master);
}

class TerminalModeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    fcntl(master_, F_SETFL, O_NONBLOCK);
    tcgetattr(slave_, &original_);
  }
  void TearDown() override {
    close(slave_);
    close(master_);
  }
  termios Current() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }
  bool SameAsOriginal() const {
    termios now = Current();
    return now.c_lflag == original_.c_lflag && now.c_iflag == original_.c_iflag &&
           now.c_oflag == original_.c_oflag;
  }
  std::string FromTerminal() const {
    std::string all;
    char buffer[256];
    ssize_t n;
    while ((n = read(master_, buffer, sizeof buffer)) > 0) all.append(buffer, n);
    return all;
  }
  int master_ = -1;
  int slave_ = -1;
  termios original_{};
};

TEST_F(TerminalModeTest, RawWhileActiveAndPutBackOnRestore) {
  {
    TerminalMode mode;
    ASSERT_TRUE(mode.Enter(slave_, slave_));
    termios raw = Current();
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(raw.c_iflag & ICRNL, 0u);
    TerminalMode second;
    // Entering is refused while another object holds the terminal. The refused one must also leave
    // the settings alone when it ends, or the first would be undone early.
    EXPECT_FALSE(second.Enter(slave_, slave_)) << "one owner of the host terminal";
  }
  EXPECT_TRUE(SameAsOriginal());
  EXPECT_NE(FromTerminal().find("\x1b[0m\x1b[?25h"), std::string::npos);
}

TEST_F(TerminalModeTest, EmergencyRestorePutsTheTerminalBackOnce) {
  TerminalMode mode;
  ASSERT_TRUE(mode.Enter(slave_, slave_));
  // Called directly, in the way a signal handler would, so that the test can go on and see what
  // the normal Restore does afterwards.
  TerminalMode::EmergencyRestore(TerminalMode::EmergencyContext());
  EXPECT_TRUE(SameAsOriginal());
  EXPECT_NE(FromTerminal().find("\x1b[?25h"), std::string::npos);
  mode.Restore();
  EXPECT_EQ(FromTerminal(), "") << "already put back: nothing written twice";
}

TEST_F(TerminalModeTest, NoTerminalNoRawMode) {
  Pipe pipe;
  TerminalMode mode;
  // A pipe has no terminal settings to read or change, so Enter fails and there is nothing to put
  // back.
  EXPECT_FALSE(mode.Enter(pipe.read, pipe.write));
  EXPECT_FALSE(mode.active());
}

}  // namespace
}  // namespace pc::host
