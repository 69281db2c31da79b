#include "screen/terminal_window.h"

#include <algorithm>

#include "pc/bios/keyboard.h"

namespace screen {

using pc::bios::Cell;
using pc::bios::KeyStroke;
namespace scan = pc::bios::scan;

namespace {

constexpr int kBufferColumns = 80;
constexpr uint8_t kFrameAttribute = 0x0B;  // light cyan on black
constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
constexpr uint8_t kEscape = 27;

struct DefaultKey {
  int scanCode;
  int command;
};

constexpr DefaultKey kDefaultKeys[] = {
    {scan::kAltF1 + 2, kLeaveCommand},  // Alt-F3
    {scan::kUp, kLineBackCommand},          {scan::kDown, kLineForwardCommand},
    {scan::kPageUp, kPageBackCommand},      {scan::kPageDown, kPageForwardCommand},
    {scan::kCtrlPageUp, kFirstLineCommand}, {scan::kCtrlPageDown, kLastLineCommand},
    {scan::kLeft, kColumnLeftCommand},      {scan::kRight, kColumnRightCommand},
    {scan::kHome, kFirstColumnCommand},     {scan::kEnd, kLastColumnCommand},
};

// What the keyboard may type into the window: Enter, Backspace and every
// glyph; other control characters have no place in it.
bool IsTypedCharacter(uint8_t character) {
  return character == kCarriageReturn || character == kBackspace ||
         (character >= ' ' && character != kEscape);
}

}  // namespace

std::unique_ptr<TerminalWindow> TerminalWindow::Create(pc::Machine& machine, format::Heap& heap,
                                                       const Area& frame, int scrollBackLines,
                                                       TerminalLine& line,
                                                       AnsiInterpreter& interpreter, int& error) {
  Area inside{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
  if (inside.width() < 1 || inside.height() < 1) {
    error = kToolkitNoMemory;
    return nullptr;
  }
  std::unique_ptr<ScrollBack> buffer =
      ScrollBack::Create(heap, scrollBackLines, kBufferColumns, inside.height(), error);
  if (!buffer) return nullptr;
  std::unique_ptr<SavedScreen> under = SavedScreen::Save(machine.screen(), heap, frame);
  if (!under) {
    error = kToolkitNoMemory;
    return nullptr;
  }
  error = 0;
  return std::unique_ptr<TerminalWindow>(
      new TerminalWindow(machine, frame, std::move(under), std::move(buffer), line, interpreter));
}

TerminalWindow::TerminalWindow(pc::Machine& machine, const Area& frame,
                               std::unique_ptr<SavedScreen> under,
                               std::unique_ptr<ScrollBack> buffer, TerminalLine& line,
                               AnsiInterpreter& interpreter)
    : machine_(machine),
      screen_(machine.screen()),
      frame_(frame),
      inside_{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1},
      under_(std::move(under)),
      buffer_(std::move(buffer)),
      line_(line),
      interpreter_(interpreter),
      attribute_(interpreter.attribute()) {
  for (const DefaultKey& key : kDefaultKeys) commands_.emplace_back(key.scanCode, key.command);
  addedSeen_ = buffer_->linesAdded();
  Show();
}

void TerminalWindow::Show() {
  DrawFrame();
  Redraw();
}

TerminalWindow::~TerminalWindow() = default;  // the saved screen goes back first

void TerminalWindow::AddCommand(KeyStroke key, int command) {
  for (auto& [scanCode, existing] : commands_) {
    if (scanCode == key.scanCode) {
      existing = command;
      return;
    }
  }
  commands_.emplace_back(key.scanCode, command);
}

std::optional<int> TerminalWindow::CommandFor(KeyStroke key) const {
  if (key.character != 0) return std::nullopt;
  for (const auto& [scanCode, command] : commands_) {
    if (scanCode == key.scanCode) return command;
  }
  return std::nullopt;
}

int TerminalWindow::Process(const TerminalHooks& hooks) {
  pc::bios::Keyboard& keyboard = machine_.keyboard();
  for (;;) {
    line_.Watch();
    while (std::optional<uint8_t> byte = line_.ReceivedByte()) {
      if (hooks.onReceived) hooks.onReceived(*byte);
    }
    while (keyboard.KeyAvailable()) {
      KeyStroke key = keyboard.ReadKey();
      if (std::optional<int> command = CommandFor(key)) {
        if (!RunViewCommand(*command)) return *command;
      } else if (IsTypedCharacter(key.character)) {
        ShowLive();
        if (hooks.onTyped) hooks.onTyped(key.character);
      }
    }
    machine_.Idle();
  }
}

AnsiResult TerminalWindow::WriteChar(uint8_t character) {
  AnsiResult result = interpreter_.Feed(character);
  switch (result.action) {
    case AnsiAction::kWrite:
      Act(result.character);
      break;
    case AnsiAction::kGoTo:
      buffer_->GoTo(result.row, result.column);
      break;
    case AnsiAction::kClear:
      buffer_->ClearLive();
      break;
    case AnsiAction::kBackground:
      attribute_ = static_cast<uint8_t>((attribute_ & 0x8F) | ((result.value & 0x07) << 4));
      break;
    case AnsiAction::kForeground:
      attribute_ = static_cast<uint8_t>((attribute_ & 0x70) | (result.value & 0x0F) |
                                        (result.value >= 16 ? 0x80 : 0));
      break;
    case AnsiAction::kAttribute:
      attribute_ = result.value;
      break;
    case AnsiAction::kNone:
      return result;
  }
  Redraw();
  return result;
}

void TerminalWindow::WriteTyped(uint8_t character) {
  Act(character);
  Redraw();
}

void TerminalWindow::WriteTyped(std::string_view text) {
  for (char c : text) Act(static_cast<uint8_t>(c));
  Redraw();
}

void TerminalWindow::Act(uint8_t character) {
  switch (character) {
    case kBell:
      screen_.WriteTeletype(kBell);
      return;
    case kBackspace:
      buffer_->Backspace(attribute_);
      return;
    case kLineFeed:
      buffer_->LineFeed();
      return;
    case kCarriageReturn:
      buffer_->CarriageReturn();
      return;
    default:
      buffer_->Put(character, attribute_);
      return;
  }
}

void TerminalWindow::ShowLive() {
  if (viewBack_ == 0) return;
  viewBack_ = 0;
  Redraw();
}

bool TerminalWindow::RunViewCommand(int command) {
  int page = inside_.height();
  int top = buffer_->liveTop();
  switch (command) {
    case kLineBackCommand:
      viewBack_ = std::min(viewBack_ + 1, top);
      break;
    case kLineForwardCommand:
      viewBack_ = std::max(viewBack_ - 1, 0);
      break;
    case kPageBackCommand:
      viewBack_ = std::min(viewBack_ + page, top);
      break;
    case kPageForwardCommand:
      viewBack_ = std::max(viewBack_ - page, 0);
      break;
    case kFirstLineCommand:
      viewBack_ = top;
      break;
    case kLastLineCommand:
      viewBack_ = 0;
      break;
    case kColumnLeftCommand:
      viewLeft_ = std::max(viewLeft_ - 1, 0);
      break;
    case kColumnRightCommand:
      viewLeft_ = std::min(viewLeft_ + 1, LastViewLeft());
      break;
    case kFirstColumnCommand:
      viewLeft_ = 0;
      break;
    case kLastColumnCommand:
      viewLeft_ = LastViewLeft();
      break;
    default:
      return false;
  }
  Redraw();
  return true;
}

int TerminalWindow::LastViewLeft() const {
  return std::max(buffer_->columns() - inside_.width(), 0);
}

int TerminalWindow::ViewTop() const {
  return buffer_->liveTop() - viewBack_;
}

void TerminalWindow::DrawFrame() {
  pc::bios::Rect r = ToRect(frame_);
  for (int row = r.top; row <= r.bottom; ++row) {
    for (int column = r.left; column <= r.right; ++column) {
      bool top = row == r.top, bottom = row == r.bottom;
      bool left = column == r.left, right = column == r.right;
      uint8_t glyph = ' ';
      if (top || bottom) glyph = 0xC4;
      if (left || right) glyph = 0xB3;
      if (top && left) glyph = 0xDA;
      if (top && right) glyph = 0xBF;
      if (bottom && left) glyph = 0xC0;
      if (bottom && right) glyph = 0xD9;
      if (top || bottom || left || right) screen_.Put(row, column, Cell{glyph, kFrameAttribute});
    }
  }
}

void TerminalWindow::Redraw() {
  // A view held back in the scroll-back stays on its lines while new ones come.
  uint64_t added = buffer_->linesAdded();
  if (viewBack_ > 0) {
    viewBack_ =
        static_cast<int>(std::min<uint64_t>(viewBack_ + (added - addedSeen_), buffer_->liveTop()));
  }
  addedSeen_ = added;
  pc::bios::Rect r = ToRect(inside_);
  int firstLine = ViewTop();
  for (int row = 0; row <= r.bottom - r.top; ++row) {
    for (int column = 0; column <= r.right - r.left; ++column) {
      Cell cell = buffer_->At(firstLine + row, viewLeft_ + column);
      screen_.Put(r.top + row, r.left + column, cell);
    }
  }
  int cursorRow = buffer_->cursorLine() - firstLine;
  int cursorColumn = buffer_->cursorColumn() - viewLeft_;
  if (cursorRow >= 0 && cursorRow <= r.bottom - r.top && cursorColumn >= 0 &&
      cursorColumn <= r.right - r.left) {
    screen_.SetCursor(r.top + cursorRow, r.left + cursorColumn);
  }
}

}  // namespace screen
