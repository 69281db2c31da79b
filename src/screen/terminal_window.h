#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "format/heap.h"
#include "pc/bios/key_stroke.h"
#include "pc/machine.h"
#include "screen/ansi_interpreter.h"
#include "screen/saved_screen.h"
#include "screen/screen_area.h"
#include "screen/scroll_back.h"

namespace screen {

// Where a terminal window's received characters come from.
class TerminalLine {
 public:
  virtual ~TerminalLine() = default;
  // The next received byte if one is waiting; never waits.
  virtual std::optional<uint8_t> ReceivedByte() = 0;
  // Called on every pass of the window's processing, before it idles.
  virtual void Watch() = 0;
};

// The commands of a terminal window's key table. The window carries out its
// own (the view keys); Process returns on any other.
enum TerminalCommand : int {
  kNoCommand = 0,
  kLeaveCommand,
  kLineBackCommand,
  kLineForwardCommand,
  kPageBackCommand,
  kPageForwardCommand,
  kFirstLineCommand,
  kLastLineCommand,
  kColumnLeftCommand,
  kColumnRightCommand,
  kFirstColumnCommand,
  kLastColumnCommand,
  kFirstOwnCommand = 100,  // commands added by the window's user
};

// What the window calls for the characters it processes; each hook shows
// the character in the window itself (WriteChar, WriteTyped).
struct TerminalHooks {
  std::function<void(uint8_t)> onTyped;     // a character typed on the local keyboard
  std::function<void(uint8_t)> onReceived;  // a character that came from the line
};

// A terminal on the local screen: a frame, the view inside it onto a
// scroll-back buffer whose newest lines are the live screen, an ANSI
// interpreter for what is received, and a key-to-command table. Creating it
// saves what is under the frame and takes its buffers from the door's heap;
// destroying it puts the screen back and gives the memory back.
class TerminalWindow {
 public:
  // Null, with a toolkit error number (kToolkitBufferTooBig,
  // kToolkitNoMemory), when it cannot be set up.
  static std::unique_ptr<TerminalWindow> Create(pc::Machine& machine, format::Heap& heap,
                                                const Area& frame, int scrollBackLines,
                                                TerminalLine& line, AnsiInterpreter& interpreter,
                                                int& error);
  ~TerminalWindow();
  TerminalWindow(const TerminalWindow&) = delete;
  TerminalWindow& operator=(const TerminalWindow&) = delete;

  // Adds a key (an extended key, character 0, by its scan code) to the table,
  // or gives a key of the table another command.
  void AddCommand(pc::bios::KeyStroke key, int command);

  // Reads the local keyboard and the line until a key of the table brings a
  // command that is not the window's own, and returns that command.
  int Process(const TerminalHooks& hooks);

  // A received character, through the interpreter; returns what it made of it.
  AnsiResult WriteChar(uint8_t character);
  // A character as it is, without the interpreter (CR, LF, Backspace and bell
  // act): the local side's typing.
  void WriteTyped(uint8_t character);
  void WriteTyped(std::string_view text);

  // The scroll-back's lines as a capture file takes them.
  std::string ScrollBackText() const { return buffer_->Text(); }
  const ScrollBack& buffer() const { return *buffer_; }
  const Area& inside() const { return inside_; }
  // Draws the view again (after something else covered it).
  void Redraw();
  // Draws the frame and the view.
  void Show();

 private:
  TerminalWindow(pc::Machine& machine, const Area& frame, std::unique_ptr<SavedScreen> under,
                 std::unique_ptr<ScrollBack> buffer, TerminalLine& line,
                 AnsiInterpreter& interpreter);
  std::optional<int> CommandFor(pc::bios::KeyStroke key) const;
  bool RunViewCommand(int command);
  void ShowLive();
  void Act(uint8_t character);
  void DrawFrame();
  int ViewTop() const;
  int LastViewLeft() const;

  pc::Machine& machine_;
  pc::bios::TextScreen& screen_;
  Area frame_;
  Area inside_;
  std::unique_ptr<SavedScreen> under_;
  std::unique_ptr<ScrollBack> buffer_;
  TerminalLine& line_;
  AnsiInterpreter& interpreter_;
  std::vector<std::pair<uint8_t, int>> commands_;  // scan code, command
  uint8_t attribute_ = 0x07;
  int viewBack_ = 0;  // lines the view is scrolled back from the live screen
  int viewLeft_ = 0;  // the buffer's column at the view's left edge
  uint64_t addedSeen_ = 0;
};

}  // namespace screen
