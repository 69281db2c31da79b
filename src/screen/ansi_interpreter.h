#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace screen {

// What the screen should do with one character of the stream.
enum class AnsiAction {
  kWrite,       // write `character` at the cursor (CR, LF, Backspace and bell included)
  kGoTo,        // move the cursor to `row`, `column` (1-based, inside the output window)
  kClear,       // clear the output window, cursor to its top left
  kBackground,  // background colour `value` (0..7)
  kForeground,  // foreground colour `value` (0..15; 16 and more also set blink)
  kAttribute,   // the whole attribute byte `value`
  kNone,        // the character was part of a sequence still being read
};

struct AnsiResult {
  AnsiAction action = AnsiAction::kNone;
  uint8_t character = 0;
  uint8_t value = 0;
  int row = 1;
  int column = 1;
};

// Error numbers of the toolkit.
inline constexpr int kToolkitNoMemory = 8;

// Turns the characters of an ANSI text stream, one at a time, into screen
// actions. It knows the colour sequences (ESC [ n;...m), the cursor position
// (ESC [ r;c H or f), the clear (ESC [ 2 J) and form feed; other sequences
// are read to their end and swallowed. It keeps the colour state, so an
// attribute action always carries the attribute the sequence leaves.
class AnsiInterpreter {
 public:
  // Null, with `error` set to a toolkit error number, when it cannot be made.
  static std::unique_ptr<AnsiInterpreter> Create(int& error);

  // Most characters of a text are plain ones outside any sequence: those
  // are answered inline.
  AnsiResult Feed(uint8_t character) {
    if (state_ != State::kText || character == kEscapeByte || character == kFormFeedByte) {
      return FeedSpecial(character);
    }
    AnsiResult result;
    result.action = AnsiAction::kWrite;
    result.character = character;
    return result;
  }
  // How many characters at the text's start Feed would answer with a plain
  // write of themselves: none inside a sequence, else all up to the first
  // ESC or form feed. The caller writes those itself and feeds none of them.
  size_t PlainTextLength(std::string_view text) const;
  // Feeds characters from the text's start until one brings an action other
  // than kNone, or the interpreter is back in plain text, and returns that
  // action (kNone when the text ran out first); `used` is how many it took.
  AnsiResult FeedToAction(std::string_view text, size_t& used);
  uint8_t attribute() const { return attribute_; }
  // Forgets a sequence in progress and starts again in light grey on black.
  void Reset();

 private:
  static constexpr uint8_t kEscapeByte = 27;
  static constexpr uint8_t kFormFeedByte = 12;
  static constexpr int kLargestNumber = 9999;

  AnsiInterpreter() = default;
  AnsiResult FeedSpecial(uint8_t character);
  AnsiResult FeedEach(std::string_view text, size_t& used);
  static size_t WholeSequenceLength(std::string_view text);
  // A digit or ';' of a control sequence's parameters; false for any other byte.
  bool TakeParameterByte(uint8_t character) {
    if (character >= '0' && character <= '9') {
      if (!parameterStarted_ && parameterCount_ < kMaxParameters) ++parameterCount_;
      parameterStarted_ = true;
      int& value = parameters_[parameterCount_ - 1];
      value = std::min(value * 10 + (character - '0'), kLargestNumber);
      return true;
    }
    if (character == ';') {
      if (!parameterStarted_ && parameterCount_ < kMaxParameters) ++parameterCount_;
      parameterStarted_ = false;
      return true;
    }
    return false;
  }
  AnsiResult Dispatch(uint8_t finalByte);
  AnsiResult SelectGraphicRendition();
  AnsiResult CursorPosition() const;
  int Parameter(int index, int fallback) const;

  enum class State { kText, kEscape, kControl };
  static constexpr int kMaxParameters = 16;
  State state_ = State::kText;
  std::array<int, kMaxParameters> parameters_{};
  int parameterCount_ = 0;
  bool parameterStarted_ = false;
  bool privateSequence_ = false;
  uint8_t attribute_ = 0x07;

  // A sequence's action and the colour it leaves depend on its bytes and the
  // colour before it, nothing else. A text uses a handful of sequences over
  // and over (every listing line sets four colours): the last few are
  // remembered and answered without being read again.
  static constexpr size_t kRememberedLength = 16;
  struct Remembered {
    std::array<char, kRememberedLength> bytes{};
    uint8_t length = 0;  // 0: an empty slot, which no sequence matches
    uint8_t attributeBefore = 0;
    uint8_t attributeAfter = 0;
    AnsiResult result;
  };
  std::array<Remembered, 8> remembered_{};
  size_t nextRemembered_ = 0;
};

}  // namespace screen
