// The answer wait: the door has raised DTR on a line without a caller, and
// the machine idles, its console live, until one comes or the time for one
// has passed. The SysOp sees the wait on the status row and may end the run
// from there.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "pc/host/line_binding.h"
#include "pc/machine.h"
#include "pc/uart.h"

namespace pc {
namespace {

constexpr int kStatusRow = bios::TextScreen::kRows - 1;
constexpr uint8_t kStatusAttribute = 0x70;  // black on grey, as a status bar
constexpr uint8_t kEscapeKey = 0x1B;

// The status row while the wait lasts, and what stood there before it.
class AnswerWaitRow {
 public:
  AnswerWaitRow(bios::TextScreen& screen, std::string lineName)
      : screen_(screen), lineName_(std::move(lineName)) {
    for (int column = 0; column < bios::TextScreen::kColumns; ++column) {
      saved_[column] = screen_.At(kStatusRow, column);
    }
  }
  ~AnswerWaitRow() {
    for (int column = 0; column < bios::TextScreen::kColumns; ++column) {
      screen_.Put(kStatusRow, column, saved_[column]);
    }
  }
  AnswerWaitRow(const AnswerWaitRow&) = delete;
  AnswerWaitRow& operator=(const AnswerWaitRow&) = delete;

  // The seconds and the hint always show: a long line name is cut instead.
  void Show(long secondsLeft) {
    if (secondsLeft == shownSeconds_) return;
    shownSeconds_ = secondsLeft;
    const std::string prefix = " ";
    const std::string hint = "Esc aborts ";
    std::string left = ": waiting for a caller, " + std::to_string(secondsLeft) + " s left";
    size_t width = bios::TextScreen::kColumns;
    size_t room = width - prefix.size() - left.size() - hint.size() - 1;
    std::string name = lineName_.size() > room ? lineName_.substr(0, room - 3) + "..." : lineName_;
    std::string text = prefix + name + left;
    text.resize(width - hint.size(), ' ');
    screen_.PutRow(kStatusRow, 0, text + hint, kStatusAttribute);
  }

 private:
  bios::TextScreen& screen_;
  std::string lineName_;
  bios::Cell saved_[bios::TextScreen::kColumns];
  long shownSeconds_ = -1;
};

}  // namespace

// Keys typed during the wait are for the wait: Esc ends it, others are
// dropped, so that one typed first cannot hide an Esc behind it.
bool Machine::EscapeTypedDuringWait() {
  bool escape = false;
  while (keyboard_.KeyAvailable()) {
    bios::KeyStroke key = keyboard_.ReadKey();
    if (key.character == kEscapeKey) escape = true;
  }
  return escape;
}

// A port write that raised DTR on a line without a caller.
void Machine::AwaitCallers() {
  if (awaitingCallers_ || cpu_.inHandler) return;
  awaitingCallers_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{awaitingCallers_};
  for (const SerialPortSetup& setup : config_.serial) {
    Uart* port = uart(setup.number);
    if (port == nullptr || !port->line().AwaitingCaller()) continue;
    // Once a run: a later raise of DTR (the port given back at the end, or
    // after a failed wait) must not hold the run up again.
    if (std::find(awaitedPorts_.begin(), awaitedPorts_.end(), setup.number) !=
        awaitedPorts_.end()) {
      continue;
    }
    awaitedPorts_.push_back(setup.number);
    AwaitCaller(setup, port->line());
  }
}

void Machine::AwaitCaller(const SerialPortSetup& setup, host::LineBinding& line) {
  std::string name = "COM" + std::to_string(setup.number) + " (" + setup.binding + ")";
  std::fprintf(stderr, "tandrel: %s: waiting up to %u s for a caller\n", name.c_str(),
               config_.answerWaitSeconds);
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(config_.answerWaitSeconds);
  AnswerWaitRow row(screen_, name);
  while (line.AwaitingCaller()) {
    auto left =
        std::chrono::ceil<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
    row.Show(std::max<long>(0, static_cast<long>(left.count())));
    if (EscapeTypedDuringWait()) {
      line.StopAwaitingCaller();
      // The SysOp's abort, as SIGINT from the console would be: the run
      // closes before any caller is answered.
      if (endingHandler_) endingHandler_(false);
      return;
    }
    Idle();
  }
}

}  // namespace pc
