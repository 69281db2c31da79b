#include <algorithm>

#include "pc/bios/keyboard.h"
#include "pc/machine.h"
#include "term/abort_reason.h"
#include "term/key_code.h"
#include "term/line_editor.h"
#include "term/serial/port_status.h"
#include "term/serial/serial_port.h"
#include "term/terminal.h"

namespace term {

namespace {

// 180 seconds: the longest the door waits for one byte from the caller.
constexpr uint32_t kReadTicks = 3276;
constexpr uint16_t kPauseStepMs = 100;
constexpr uint16_t kTimeoutPauseMs = 1500;

}  // namespace

bool Terminal::LocalKeyWaiting() {
  return machine_.keyboard().KeyAvailable();
}

std::optional<uint8_t> Terminal::PollLocalKey() {
  while (LocalKeyWaiting()) {
    const pc::bios::KeyStroke stroke = machine_.keyboard().ReadKey();
    std::optional<uint8_t> key =
        stroke.character != 0 ? stroke.character : FoldScanCode(stroke.scanCode);
    if (key) {
      sharedKey = *key;
      return key;
    }
  }
  return std::nullopt;
}

uint8_t Terminal::ReadLocalKey() {
  for (;;) {
    while (!LocalKeyWaiting()) {
      // A local run whose keys have ended would wait for ever: it ends as
      // the SysOp's Esc ends a run.
      if (LocalMode && machine_.LocalKeysEnded()) door_.AbortDoor(kSysOpAbort);
      machine_.Idle();
    }
    if (const std::optional<uint8_t> key = PollLocalKey()) return *key;
  }
}

uint8_t Terminal::ReadCallerKey() {
  if (port_ == nullptr) return ReadLocalKey();
  for (;;) {
    sharedKey = 0;
    ReadCallerByte();
    if (sharedKey != 0) return sharedKey;
    ReadCallerByte();
    // A key the SysOp typed at the console during this wait is taken as it is:
    // it is no scan code.
    if (port_->Reported(serial::kWaitStopped)) return sharedKey;
    if (const std::optional<uint8_t> folded = FoldScanCode(sharedKey)) {
      sharedKey = *folded;
      return sharedKey;
    }
  }
}

void Terminal::ReadCallerByte() {
  const std::optional<uint8_t> byte = port_->ReadByteTimed(kReadTicks);
  if (port_->Reported(serial::kTimeOut)) {
    SendText(std::string(1, static_cast<char>(kKeyBell)));
    SendLine("Keyboard timeout limit exceeded!");
    PauseMs(kTimeoutPauseMs);
    door_.AbortDoor(kKeyboardInactivity);
  }
  // A byte with a line error is still the caller's key.
  if (byte) sharedKey = *byte;
}

uint8_t Terminal::ReadCommandKey(std::string_view accepted) {
  RestartInactivityTimer();
  for (;;) {
    sharedKey = 0;
    if (!Remote()) {
      ReadLocalKey();
    } else {
      const std::optional<uint8_t> byte = port_->ReadByteTimed(kReadTicks);
      if (port_->PortStatus() == serial::kNoError && byte) {
        sharedKey = *byte;
        RestartInactivityTimer();
      } else if (port_->Reported(serial::kTimeOut)) {
        door_.AbortDoor(kKeyboardInactivity);
      }
    }
    const uint8_t key = UpperKey(sharedKey);
    const bool isAccepted = key != 0 && accepted.find(static_cast<char>(key)) != accepted.npos;
    if (door_.TimeIsUp()) door_.CloseDoor(false);
    if (isAccepted) return key;
  }
}

std::string Terminal::ReadLine(int maxLength, bool upperCase) {
  LineEditor editor(maxLength);
  while (!editor.finished()) {
    sharedKey = 0;
    uint8_t key = Remote() ? ReadCallerKey() : ReadLocalKey();
    if (upperCase) key = UpperKey(key);
    RestartInactivityTimer();
    const std::string echo = editor.Apply(key);
    if (!echo.empty()) SendText(echo);
  }
  return editor.Result();
}

void Terminal::PauseMs(uint16_t milliseconds) {
  WaitLocalKey(milliseconds);
}

uint8_t Terminal::WaitLocalKey(uint16_t milliseconds) {
  for (int step = 1; step < milliseconds / kPauseStepMs; ++step) {
    machine_.Delay(kPauseStepMs);
    // A key the door does not know is dropped and the wait goes on.
    if (const std::optional<uint8_t> key = PollLocalKey()) return *key;
  }
  return 0;
}

}  // namespace term
