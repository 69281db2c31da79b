/*
 * Drives terminal windows with simulated keystrokes and checks what they leave on the simulated
 * screen, in the scroll-back and in the heap. The fixture supplies the machine, heap, line and
 * interpreter that a window is opened on. A batch of keys goes into the keyboard queue with a
 * command key at its end, which must have been registered with the window first; Process handles
 * the batch and returns on that key. The screen is then read back without the window's border.
 */
#include "screen/terminal_window.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "format/fixed_heap.h"
#include "pc/bios/key_stroke.h"
#include "sim_machine.h"
#include "support/screen_snapshot.h"

namespace screen {
namespace {

using pc::bios::ExtendedKey;
using sim::ScreenSnapshot;
namespace scan = pc::bios::scan;

class FakeLine final : public TerminalLine {
 public:
  // Hands out the queued bytes in order and nullopt once they run out, so a test can queue a whole
  // line before it calls Process.
  std::optional<uint8_t> ReceivedByte() override {
    if (bytes.empty()) return std::nullopt;
    uint8_t byte = bytes.front();
    bytes.pop_front();
    return byte;
  }
  void Watch() override {}
  std::deque<uint8_t> bytes;
};

constexpr Area kFrame{1, 2, 80, 24};  // the chat's: 21 rows of 78 columns inside
constexpr int kOwnCommand = kFirstOwnCommand;

struct WindowTest : ::testing::Test {
  WindowTest() {
    int error = 0;
    interpreter = AnsiInterpreter::Create(error);
  }
  std::unique_ptr<TerminalWindow> Open(int lines, int& error) {
    return TerminalWindow::Create(sim.machine(), heap, kFrame, lines, line, *interpreter, error);
  }
  // Presses the keys, then one of the user's own commands so that Process
  // comes back with the view as the keys left it.
  void Press(TerminalWindow& window, std::initializer_list<pc::bios::KeyStroke> keys,
             const TerminalHooks& hooks = {}) {
    for (pc::bios::KeyStroke key : keys) sim.machine().keyboard().Push(key);
    sim.machine().keyboard().Push(pc::bios::AltKey('s'));
    EXPECT_EQ(window.Process(hooks), kOwnCommand);
  }
  // Inside row 1 is screen row 3, because the frame's top edge is on row 2. The substr drops the
  // border in column 1 and keeps columns 2 to 79.
  std::string InsideRow(int row) {
    return ScreenSnapshot(sim.machine().screen()).Row(row + 2).substr(1, 78);
  }

  sim::SimMachine sim;
  format::FixedHeap heap{64 * 1024};
  FakeLine line;
  std::unique_ptr<AnsiInterpreter> interpreter;
};

TEST_F(WindowTest, ScrollBackKeepsTheLast200LinesAndTheViewKeysMoveOverThem) {
  // Not 0, so that the check below proves Create sets it on success.
  int error = -1;
  auto window = Open(200, error);
  ASSERT_TRUE(window);
  EXPECT_EQ(error, 0);
  window->AddCommand(pc::bios::AltKey('s'), kOwnCommand);
  for (int n = 1; n <= 250; ++n) window->WriteTyped("line " + std::to_string(n) + "\r\n");
  // Puts a star in column 79 of the bottom row, one past the 78 visible columns, so only a view
  // moved sideways can show it.
  window->WriteChar(27);
  for (char c : std::string("[21;79H*")) window->WriteChar(static_cast<uint8_t>(c));

  // 251 lines were made (the last one empty): the first 51 have gone.
  std::string text = window->ScrollBackText();
  EXPECT_TRUE(text.starts_with("line 52\r\nline 53\r\n")) << text.substr(0, 40);
  EXPECT_TRUE(text.ends_with("line 250\r\n" + std::string(78, ' ') + "*\r\n"));
  EXPECT_EQ(InsideRow(20).substr(0, 8), "line 250");

  // Each step starts from the view the one before it left, so their order matters. A page is 21
  // lines: 52 to 73. From 74 two pages up would pass the start, so the view stops at 52. Lines are
  // 80 cells wide and 78 show, so End moves the view 2 columns and the star appears in column 77.
  const struct {
    const char* name;
    std::initializer_list<pc::bios::KeyStroke> keys;
    int row;
    std::string shows;
  } steps[] = {
      {"Ctrl-PgUp: the first line", {ExtendedKey(scan::kCtrlPageUp)}, 1, "line 52 "},
      {"PgDn: a page on", {ExtendedKey(scan::kPageDown)}, 1, "line 73 "},
      {"Up: a line back", {ExtendedKey(scan::kUp)}, 1, "line 72 "},
      {"Down twice", {ExtendedKey(scan::kDown), ExtendedKey(scan::kDown)}, 1, "line 74 "},
      {"PgUp past the start",
       {ExtendedKey(scan::kPageUp), ExtendedKey(scan::kPageUp)},
       1,
       "line 52 "},
      {"Ctrl-PgDn: the live screen", {ExtendedKey(scan::kCtrlPageDown)}, 20, "line 250"},
      {"Down at the end stays", {ExtendedKey(scan::kDown)}, 20, "line 250"},
      {"End: the last columns", {ExtendedKey(scan::kEnd)}, 21, std::string(76, ' ') + "*"},
      {"Left: one column back", {ExtendedKey(scan::kLeft)}, 21, std::string(77, ' ') + "*"},
      {"Home: the first column", {ExtendedKey(scan::kHome)}, 20, "line 250"},
      {"Right: one column on", {ExtendedKey(scan::kRight)}, 20, "ine 250 "},
  };
  for (const auto& step : steps) {
    Press(*window, step.keys);
    EXPECT_EQ(InsideRow(step.row).substr(0, step.shows.size()), step.shows) << step.name;
  }
  EXPECT_EQ(InsideRow(21).substr(77, 1), "*") << "after Right the star is in the last column";
}

TEST_F(WindowTest, AScrolledBackViewStaysOnItsLinesAndTypingShowsTheLiveScreen) {
  int error = 0;
  auto window = Open(200, error);
  window->AddCommand(pc::bios::AltKey('s'), kOwnCommand);
  for (int n = 1; n <= 40; ++n) window->WriteTyped("line " + std::to_string(n) + "\r\n");
  int typed = 0;
  TerminalHooks hooks;
  hooks.onTyped = [&](uint8_t c) {
    ++typed;
    window->WriteTyped(c);
  };
  hooks.onReceived = [&](uint8_t c) { window->WriteChar(c); };
  Press(*window, {ExtendedKey(scan::kCtrlPageUp)}, hooks);
  line.bytes = {'n', 'e', 'w', '\r', '\n'};
  Press(*window, {}, hooks);
  EXPECT_EQ(InsideRow(1).substr(0, 7), "line 1 ") << "new text did not move the view";
  // Keys that are no typed character (Esc, Tab) are not passed on.
  Press(*window,
        {pc::bios::StrokeForCharacter(27), pc::bios::StrokeForCharacter(9),
         pc::bios::StrokeForCharacter('x')},
        hooks);
  EXPECT_EQ(typed, 1);
  EXPECT_EQ(InsideRow(20).substr(0, 4), "new ");
  EXPECT_EQ(InsideRow(21).substr(0, 2), "x ");
}

TEST_F(WindowTest, ErrorsForABufferTooBigAndForTooLittleMemoryAndMemoryGivenBack) {
  int error = 0;
  size_t free = heap.MaxAvail();
  // At two bytes a cell, 410 lines take 65600 bytes, over 65536; 409 would take 65440.
  EXPECT_FALSE(Open(410, error)) << "410 lines of 80 cells pass 64 KB";
  EXPECT_EQ(error, kToolkitBufferTooBig);
  // 200 lines need 32000 bytes, more than this heap has.
  format::FixedHeap small(20000);
  EXPECT_FALSE(
      TerminalWindow::Create(sim.machine(), small, kFrame, 200, line, *interpreter, error));
  EXPECT_EQ(error, kToolkitNoMemory);
  EXPECT_EQ(small.MaxAvail(), 20000u);

  ScreenSnapshot before(sim.machine().screen());
  {
    auto window = Open(200, error);
    ASSERT_TRUE(window);
    EXPECT_LT(heap.MaxAvail(), free);
  }
  EXPECT_EQ(heap.MaxAvail(), free);
  // The window was destroyed at the end of the block. Text holds characters only, so colours are
  // not compared.
  EXPECT_EQ(ScreenSnapshot(sim.machine().screen()).Text(), before.Text());
}

}  // namespace
}  // namespace screen
