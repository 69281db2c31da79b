/*
 * Runs a chat window over the console screen, passing the SysOp's typed bytes to the caller's
 * serial line and showing the caller's received bytes. SysOpChat acquires the interpreter, port,
 * saved screen and window in turn, and a step that fails logs the reason and returns early. Once
 * the window is open, a ChatSession greets the caller, then Run loops on the window's Process,
 * whose hooks lead to OnSysOpChar and OnCallerChar. Each side has its own WordWrap, so their line
 * breaks do not mix.
 */
#include "console/sysop_chat.h"

#include <string>

#include "console/capture_file.h"
#include "console/chat_line.h"
#include "console/chat_status.h"
#include "pc/bios/key_stroke.h"
#include "run/clock_time_text.h"
#include "screen/ansi_interpreter.h"
#include "screen/framed_window.h"
#include "screen/local_screen.h"
#include "screen/saved_screen.h"
#include "term/serial/serial_port.h"

namespace console {
namespace {

// Columns 1 to 80 and rows 2 to 24, which leaves row 1 free for the chat's status line.
constexpr screen::Area kChatFrame{1, 2, 80, 24};
constexpr int kScrollBackLines = 200;
constexpr int kSaveCommand = screen::kFirstOwnCommand;
// Clock ticks come at about 18.2 a second: 182 / 18.2 is ten seconds.
constexpr uint32_t kSendTicks = 182;
constexpr uint16_t kFailurePauseMs = 2000;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kBackspace = 8;

constexpr std::string_view kAnsiFailure = "Failed to initialize ANSI emulator: ";
constexpr std::string_view kWindowFailure = "Failed to initialize terminal emulator: ";

// The notice of a capture stays this long, or until the next key.
constexpr int kNoticeSteps = 20;
constexpr uint32_t kNoticeStepMs = 100;
constexpr uint8_t kNoticeAttribute = 0x4F;  // bright white on red

std::string_view WindowFailureDetail(int error) {
  switch (error) {
    case screen::kToolkitBufferTooBig:
      return "  Scroll Back buffer too big!";
    case screen::kToolkitNoMemory:
      return "  Not enough memory for virual screen! ";
    default:
      return "  Command Window Init Failed. ";
  }
}

void LogEvent(SysOpConsole& context, std::string_view text) {
  context.state.doorLog.WriteLogLine(
      bbs::kEventMarker, std::string(text) + run::ClockTimeText(context.machine.clock()));
}

void FailToStart(SysOpConsole& context, std::string_view line, int error, bool withDetail) {
  term::Terminal& terminal = context.state.terminal;
  terminal.WriteLocalText("\a");
  terminal.WriteLocalLine(line);
  context.state.doorLog.WriteLogLine(bbs::kErrorMarker, "  " + std::string(line));
  if (withDetail) context.state.doorLog.WriteLogLine(bbs::kErrorMarker, WindowFailureDetail(error));
  terminal.PauseMs(kFailurePauseMs);
}

// Where the door's own text window stood, to go on from there after the chat.
struct DoorWindowPlace {
  int row;
  int column;
  uint8_t attribute;
};

}  // namespace

void SysOpChat(SysOpConsole& context) {
  run::DoorState& state = context.state;
  LogEvent(context, "  Initiated user chat at ");
  int error = 0;
  std::unique_ptr<screen::AnsiInterpreter> interpreter = screen::AnsiInterpreter::Create(error);
  if (!interpreter) return FailToStart(context, kAnsiFailure, error, false);

  serial::SerialPort* port = state.terminal.port();
  // Checked before the port is dereferenced for the chat line and before the screen is saved or
  // covered, so this exit has nothing to put back.
  if (port == nullptr) return FailToStart(context, kWindowFailure, 0, true);
  screen::TextWindow& doorWindow = state.terminal.localScreen().textWindow();
  // Taken before Greet, whose SendLine also writes into this window and moves its cursor.
  DoorWindowPlace place{doorWindow.cursorRow(), doorWindow.cursorColumn(), doorWindow.attribute()};
  ChatLine line(*port);
  {
    // The whole screen, status lines included, comes back when the chat ends.
    std::unique_ptr<screen::SavedScreen> screenBefore =
        screen::SavedScreen::Save(context.machine.screen(), *state.heap, screen::kWholeScreen);
    // Declared after the saved screen so that it is destroyed first and the screen underneath is
    // restored last.
    std::unique_ptr<screen::TerminalWindow> window;
    if (screenBefore) {
      window = screen::TerminalWindow::Create(context.machine, *state.heap, kChatFrame,
                                              kScrollBackLines, line, *interpreter, error);
    } else {
      error = screen::kToolkitNoMemory;
    }
    if (!window) {
      // The screen is put back before the failure message is written; a later restore would wipe
      // the message out.
      screenBefore.reset();
      return FailToStart(context, kWindowFailure, error, true);
    }
    window->AddCommand(pc::bios::AltKey('x'), screen::kLeaveCommand);
    window->AddCommand(pc::bios::AltKey('s'), kSaveCommand);
    ChatSession session(context, *window);
    session.Greet();
    session.Run();
    state.terminal.RestartInactivityTimer();
  }
  // The window was created with this interpreter, so it is released only after the block above has
  // destroyed the window.
  interpreter.reset();
  doorWindow.GoTo(place.row, place.column);
  doorWindow.SetAttribute(place.attribute);
  state.terminal.sharedKey = kEnter;
  LogEvent(context, "  Completed user chat at ");
}

ChatSession::ChatSession(SysOpConsole& context, screen::TerminalWindow& window)
    : context_(context), window_(window) {}

// Whole minutes, rounded down: 119 seconds left show as 1.
uint32_t ChatSession::MinutesLeft() const {
  uint32_t now = context_.machine.clock().Ticks();
  return static_cast<uint32_t>(context_.state.TimeLeftTimer.RemainingSeconds(now)) / 60;
}

void ChatSession::RedrawStatus() {
  DrawChatStatus(context_.machine.screen(), MinutesLeft());
}

void ChatSession::Greet() {
  RedrawStatus();
  context_.door.DrawCallerStatus();
  // The form feed stands in a literal of its own, because a \x escape takes every hex digit that
  // follows and would swallow the E of "Excuse".
  std::string text =
      "\x0c"
      "Excuse me " +
      context_.state.CallerRecord.firstName + ", but the SysOp needs to chat with you....\r\n\r\n";
  context_.state.terminal.SendLine(text);
  // Sending showed the text in the door's own window too, over the chat's:
  // the chat's screen is drawn again on top.
  window_.Show();
  RedrawStatus();
  context_.door.DrawCallerStatus();
  for (char c : text) window_.WriteChar(static_cast<uint8_t>(c));
}

// Process returns with a command number: leave ends the loop, save captures and goes on, and
// another value just starts the next pass.
void ChatSession::Run() {
  screen::TerminalHooks hooks;
  hooks.onTyped = [this](uint8_t c) { OnSysOpChar(c); };
  hooks.onReceived = [this](uint8_t c) { OnCallerChar(c); };
  for (;;) {
    int command = window_.Process(hooks);
    context_.state.terminal.RestartInactivityTimer();
    if (command == screen::kLeaveCommand) return;
    if (command == kSaveCommand) Capture();
  }
}

void ChatSession::SendToCaller(uint8_t byte) {
  // A byte the line does not take within ten seconds is lost; the chat goes on.
  context_.state.terminal.port()->SendByteTimed(byte, kSendTicks);
}

// Sends each key to the caller before showing it locally, with Enter going out as CR LF. A line
// break returned by the word wrap is both sent and shown, so the two screens break the line at the
// same place.
void ChatSession::OnSysOpChar(uint8_t character) {
  RedrawStatus();
  SendToCaller(character);
  if (character == kEnter) {
    SendToCaller(kLineFeed);
    window_.WriteTyped("\r\n");
  } else {
    window_.WriteTyped(character);
  }
  std::string lineBreak = sysOp_.Add(character);
  for (char c : lineBreak) SendToCaller(static_cast<uint8_t>(c));
  if (!lineBreak.empty()) window_.WriteTyped(lineBreak);
}

// Shows a received byte in the window and keeps the caller's word wrap in step with it. Nothing
// goes back to the line from here: a break in the caller's text is made in the local window only.
void ChatSession::OnCallerChar(uint8_t character) {
  RedrawStatus();
  // Read before the flag is overwritten, since the line feed test below asks about the previous
  // byte.
  bool afterEnter = callerEnter_;
  callerEnter_ = character == kEnter;
  if (character == kEnter) {
    window_.WriteTyped(kLineFeed);
    window_.WriteChar(kEnter);
    caller_.Add(kEnter);
    return;
  }
  // A terminal that ends its lines with CR LF pressed one Enter.
  if (character == kLineFeed && afterEnter) return;
  screen::AnsiResult shown = window_.WriteChar(character);
  // Only what takes a column counts: the bytes of a colour sequence do not.
  bool backspace = shown.action == screen::AnsiAction::kWrite && shown.character == kBackspace;
  bool glyph = shown.action == screen::AnsiAction::kWrite && shown.character >= ' ';
  if (!backspace && !glyph) return;
  std::string lineBreak = caller_.Add(shown.character);
  if (!lineBreak.empty()) window_.WriteTyped(lineBreak);
}

void ChatSession::Capture() {
  uint16_t result = AppendCapture(context_.machine.files(), window_.ScrollBackText());
  if (result == pc::dos::kOk) return ShowNotice(" Chat saved to TANDREL.CAP ");
  if (result == pc::dos::kDiskFull) return ShowNotice(" TANDREL.CAP not saved: the disk is full ");
  ShowNotice(" TANDREL.CAP not saved: DOS error " + std::to_string(result) + " ");
}

void ChatSession::ShowNotice(std::string_view text) {
  // Two columns go to the frame's sides: a 27-character text gives width 29, left 26 and right 54,
  // centred in 80.
  int width = static_cast<int>(text.size()) + 2;
  int left = (80 - width) / 2 + 1;
  screen::Area frame{left, 11, left + width - 1, 13};
  pc::bios::TextScreen& local = context_.machine.screen();
  screen::FramedWindow notice(local, frame, kNoticeAttribute, screen::FrameStyle::kSingle);
  screen::WriteAt(local, 12, left + 1, text, kNoticeAttribute);
  // Gone after two seconds or at the next key, which the chat then takes.
  for (int step = 0; step < kNoticeSteps; ++step) {
    if (context_.machine.keyboard().KeyAvailable()) break;
    context_.machine.Delay(kNoticeStepMs);
  }
  notice.Close();
  window_.Redraw();
}

}  // namespace console
