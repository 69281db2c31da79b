/*
 * Reads an ANSI stream as a small state machine: plain text, after ESC, and inside a control
 * sequence. Feed answers plain characters itself and leaves the others to FeedSpecial, which
 * gathers parameters and calls Dispatch at the final byte. FeedToAction takes a run of text
 * instead and first looks for a sequence it has met before, so that it can skip the reading. State
 * and colour last between calls, so a sequence may be split over several texts.
 */
#include "screen/ansi_interpreter.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace screen {
namespace {

constexpr uint8_t kEscape = 27;
constexpr uint8_t kFormFeed = 12;

// ANSI colour digits run black, red, green, yellow, blue, magenta, cyan,
// white; the PC's colour numbers run black, blue, green, cyan, red, ...
constexpr uint8_t kPcColourOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

AnsiResult Action(AnsiAction action, uint8_t value = 0) {
  AnsiResult result;
  result.action = action;
  result.value = value;
  return result;
}

AnsiResult TextCharacter(uint8_t character) {
  if (character == kFormFeed) return Action(AnsiAction::kClear);
  AnsiResult result = Action(AnsiAction::kWrite);
  result.character = character;
  return result;
}

bool IsForegroundCode(int code) {
  return code >= 30 && code <= 37;
}
bool IsBackgroundCode(int code) {
  return code >= 40 && code <= 47;
}

// In the attribute byte bit 7 is blink, bits 4 to 6 the background, bit 3 bright and bits 0 to 2
// the foreground. Codes build on each other: from 0x07, code 1 gives 0x0F, 31 then gives 0x0C with
// bright kept, and 44 gives 0x1C. An unknown code changes nothing.
uint8_t ApplyCode(uint8_t attribute, int code) {
  if (code == 0) return 0x07;
  if (code == 1) return attribute | 0x08;
  if (code == 5) return attribute | 0x80;
  // Swaps the two colours while blink and bright stay in place: 0x1E becomes 0x69.
  if (code == 7) {
    uint8_t foreground = attribute & 0x07;
    uint8_t background = (attribute >> 4) & 0x07;
    return static_cast<uint8_t>((attribute & 0x88) | (foreground << 4) | background);
  }
  if (code == 22) return attribute & ~0x08;
  if (code == 25) return attribute & ~0x80;
  if (IsForegroundCode(code) || code == 39) {
    uint8_t colour = code == 39 ? 7 : kPcColourOfAnsi[code - 30];
    return static_cast<uint8_t>((attribute & 0xF8) | colour);
  }
  if (IsBackgroundCode(code) || code == 49) {
    uint8_t colour = code == 49 ? 0 : kPcColourOfAnsi[code - 40];
    return static_cast<uint8_t>((attribute & 0x8F) | (colour << 4));
  }
  return attribute;
}

}  // namespace

std::unique_ptr<AnsiInterpreter> AnsiInterpreter::Create(int& error) {
  std::unique_ptr<AnsiInterpreter> interpreter(new (std::nothrow) AnsiInterpreter());
  error = interpreter ? 0 : kToolkitNoMemory;
  return interpreter;
}

size_t AnsiInterpreter::PlainTextLength(std::string_view text) const {
  // Inside a sequence even a letter is not plain text, so nothing may be written past the
  // interpreter.
  if (state_ != State::kText || text.empty()) return 0;
  size_t length = text.size();
  // The second search covers only what the first left, so the nearer stop wins: with ESC at 5 and
  // a form feed at 2, the length ends as 2.
  for (char stop : {static_cast<char>(kEscape), static_cast<char>(kFormFeed)}) {
    if (const void* found = std::memchr(text.data(), stop, length)) {
      length = static_cast<size_t>(static_cast<const char*>(found) - text.data());
    }
  }
  return length;
}

AnsiResult AnsiInterpreter::FeedToAction(std::string_view text, size_t& used) {
  // Remembered sequences begin at their ESC, so the tail of one already begun cannot be matched
  // against them.
  if (state_ != State::kText) return FeedEach(text, used);
  // A remembered sequence ends in its final byte: the text starting with it
  // is that whole sequence, and nothing need be scanned.
  for (const Remembered& known : remembered_) {
    // The colour before must match too, since the same bytes can leave another colour. The length
    // is checked before the compare, which would otherwise read past the text, or match an empty
    // slot.
    if (known.attributeBefore != attribute_ || known.length == 0 || known.length > text.size() ||
        std::memcmp(known.bytes.data(), text.data(), known.length) != 0) {
      continue;
    }
    // Replays the one lasting effect of the sequence; the state is plain text before and after it.
    attribute_ = known.attributeAfter;
    used = known.length;
    return known.result;
  }
  size_t length = WholeSequenceLength(text);
  if (length == 0) return FeedEach(text, used);
  std::string_view sequence = text.substr(0, length);
  // Taken before FeedEach, which may change attribute_.
  uint8_t before = attribute_;
  AnsiResult result = FeedEach(sequence, used);
  Remembered& slot = remembered_[nextRemembered_];
  // The slots are filled in a ring, so the oldest entry is replaced, however often it was used.
  nextRemembered_ = (nextRemembered_ + 1) % remembered_.size();
  // Fits the slot, because WholeSequenceLength never answers more than kRememberedLength.
  std::copy(sequence.begin(), sequence.end(), slot.bytes.begin());
  slot.length = static_cast<uint8_t>(length);
  slot.attributeBefore = before;
  slot.attributeAfter = attribute_;
  slot.result = result;
  return result;
}

// ESC [, digits and semicolons, a final byte, all in the text and short
// enough to be remembered; 0 for anything else.
size_t AnsiInterpreter::WholeSequenceLength(std::string_view text) {
  if (text.size() < 3 || static_cast<uint8_t>(text[0]) != kEscape || text[1] != '[') return 0;
  size_t end = 2;
  size_t limit = std::min(text.size(), kRememberedLength);
  while (end < limit && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) ++end;
  // Either the text ended before the final byte or the sequence is too long to remember; FeedEach
  // then reads it.
  if (end == limit) return 0;
  uint8_t finalByte = static_cast<uint8_t>(text[end]);
  return finalByte >= 0x40 && finalByte <= 0x7E ? end + 1 : 0;
}

AnsiResult AnsiInterpreter::FeedEach(std::string_view text, size_t& used) {
  used = 0;
  while (used < text.size()) {
    uint8_t character = static_cast<uint8_t>(text[used++]);
    // The numbers of a sequence are most of its bytes: taken here, without
    // building an answer for each.
    if (state_ == State::kControl && TakeParameterByte(character)) continue;
    AnsiResult result = Feed(character);
    // Back in plain text with no action means a sequence was swallowed. Stopping there lets the
    // caller go back to writing plain runs.
    if (result.action != AnsiAction::kNone || state_ == State::kText) return result;
  }
  return Action(AnsiAction::kNone);
}

// The remembered sequences may stay, as each is tied to the colour it started from.
void AnsiInterpreter::Reset() {
  state_ = State::kText;
  attribute_ = 0x07;
}

AnsiResult AnsiInterpreter::FeedSpecial(uint8_t character) {
  switch (state_) {
    case State::kText:
      if (character == kEscape) {
        state_ = State::kEscape;
        return Action(AnsiAction::kNone);
      }
      return TextCharacter(character);
    case State::kEscape:
      if (character == '[') {
        state_ = State::kControl;
        // Cleared here so that numbers of the previous sequence cannot show through where this one
        // leaves them out.
        parameters_.fill(0);
        parameterCount_ = 0;
        parameterStarted_ = false;
        privateSequence_ = false;
        return Action(AnsiAction::kNone);
      }
      // A second ESC starts the wait for [ again. After any other byte the ESC is dropped and the
      // byte is taken as text.
      if (character == kEscape) return Action(AnsiAction::kNone);
      state_ = State::kText;
      return TextCharacter(character);
    case State::kControl:
      break;
  }
  if (TakeParameterByte(character)) return Action(AnsiAction::kNone);
  // One of < = > ? marks the sequence as private: it is read to its final byte but never
  // dispatched, so ESC [ ? 2 J does not clear.
  if (character >= 0x3C && character <= 0x3F) {
    privateSequence_ = true;
    return Action(AnsiAction::kNone);
  }
  if (character >= 0x20 && character <= 0x2F) return Action(AnsiAction::kNone);
  if (character >= 0x40 && character <= 0x7E) {
    state_ = State::kText;
    return privateSequence_ ? Action(AnsiAction::kNone) : Dispatch(character);
  }
  // A control character or a byte above 127 cannot be part of a sequence:
  // the sequence is abandoned and the byte taken as text.
  state_ = State::kText;
  // The state is plain text by now, so this goes one level deep at most, and an ESC here begins a
  // new sequence.
  return Feed(character);
}

int AnsiInterpreter::Parameter(int index, int fallback) const {
  // A missing number and a zero count alike: ESC [ ; 5 H gives row 1, column 5.
  if (index >= parameterCount_ || parameters_[index] == 0) return fallback;
  return parameters_[index];
}

AnsiResult AnsiInterpreter::Dispatch(uint8_t finalByte) {
  switch (finalByte) {
    case 'm':
      return SelectGraphicRendition();
    case 'H':
    case 'f':
      return CursorPosition();
    case 'J':
      if (Parameter(0, 0) == 2) return Action(AnsiAction::kClear);
      return Action(AnsiAction::kNone);
    default:
      return Action(AnsiAction::kNone);
  }
}

AnsiResult AnsiInterpreter::SelectGraphicRendition() {
  // The single pass then reads parameters_[0], which was set to 0 at the [.
  int count = std::max(parameterCount_, 1);  // ESC [ m is ESC [ 0 m
  bool onlyForeground = true;
  bool onlyBackground = true;
  for (int i = 0; i < count; ++i) {
    int code = parameters_[i];
    attribute_ = ApplyCode(attribute_, code);
    // One code of another kind clears the flag, so ESC [ 1 ; 31 m is answered with the whole
    // attribute. Codes 39 and 49 do so too.
    onlyForeground = onlyForeground && IsForegroundCode(code);
    onlyBackground = onlyBackground && IsBackgroundCode(code);
  }
  if (onlyForeground) {
    // Bright and blink travel with the colour, as they may come from earlier sequences: code 31 on
    // 0x8F leaves 0x8C, answered as 12 + 16 = 28.
    uint8_t blink = (attribute_ & 0x80) ? 16 : 0;
    return Action(AnsiAction::kForeground, static_cast<uint8_t>((attribute_ & 0x0F) | blink));
  }
  if (onlyBackground) return Action(AnsiAction::kBackground, (attribute_ >> 4) & 0x07);
  return Action(AnsiAction::kAttribute, attribute_);
}

AnsiResult AnsiInterpreter::CursorPosition() const {
  AnsiResult result = Action(AnsiAction::kGoTo);
  result.row = Parameter(0, 1);
  result.column = Parameter(1, 1);
  return result;
}

}  // namespace screen
