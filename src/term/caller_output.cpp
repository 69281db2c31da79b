#include "pc/machine.h"
#include "screen/ansi_interpreter.h"
#include "screen/local_screen.h"
#include "term/key_code.h"
#include "term/serial/port_status.h"
#include "term/serial/serial_port.h"
#include "term/terminal.h"

namespace term {

namespace {

constexpr size_t kMaxText = 255;
// Ten seconds for the modem to take a text; three minutes for a full output
// buffer to drain before the text is tried once more.
constexpr uint32_t kWriteTicks = 182;
constexpr uint32_t kDrainTicks = 3276;
constexpr char kLineEnd[] = "\r\n";
constexpr char kFormFeed = 12;

std::string WithLineEnd(std::string_view text) {
  std::string line(text.substr(0, kMaxText));
  line += kLineEnd;
  if (line.size() > kMaxText) line.resize(kMaxText);
  return line;
}

}  // namespace

void Terminal::SendText(std::string_view text) {
  text = text.substr(0, kMaxText);
  ShowLocally(text);
  if (Remote()) SendToCaller(text);
}

void Terminal::SendLine(std::string_view text) {
  SendText(WithLineEnd(text));
}

void Terminal::ClearScreen() {
  local_.ClearAll();
  if (!Remote()) return;
  port_->SendByteTimed(kFormFeed, kWriteTicks);
  if (port_->Reported(serial::kTimeOut)) {
    WriteLocalLine("Timed out clearing remote screen.");
  }
}

void Terminal::WriteLocalText(std::string_view text) {
  local_.Write(text);
}

void Terminal::WriteLocalLine(std::string_view text) {
  WriteLocalText(WithLineEnd(text));
}

void Terminal::ShowLocally(std::string_view text) {
  // A copy only when there is a bell to take out: most texts have none.
  std::string withoutBells;
  if (NoBeep && text.find(static_cast<char>(kKeyBell)) != std::string_view::npos) {
    withoutBells = text;
    std::erase(withoutBells, static_cast<char>(kKeyBell));
    text = withoutBells;
  }
  if (AnsiEnabled && interpreter_ != nullptr) {
    InterpretLocally(text);
  } else {
    WriteLocalText(text);
  }
}

void Terminal::InterpretLocally(std::string_view text) {
  for (char c : text) local_.Apply(interpreter_->Feed(static_cast<uint8_t>(c)));
}

void Terminal::SendToCaller(std::string_view text) {
  port_->SendStringTimed(text, kWriteTicks);
  switch (port_->PortStatus()) {
    case serial::kTimeOut + serial::kReportOffset:
      // A stalled line costs the caller this text, never the door.
      WriteLocalLine("Timed out doing WRITE to remote screen.");
      break;
    case serial::kBufferOverflow + serial::kReportOffset:
      port_->DrainOutput(kDrainTicks);
      port_->SendStringTimed(WithLineEnd(text), kWriteTicks);
      break;
    default:
      break;
  }
}

}  // namespace term
