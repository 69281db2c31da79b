#include "pc/host/key_decoder.h"

#include <charconv>

#include "pc/host/console_glyphs.h"

namespace pc::host {
namespace {

using bios::ExtendedKey;
using bios::KeyStroke;
using bios::Modifier;
namespace scan = bios::scan;

constexpr uint8_t kEsc = 0x1B;
// The 8-bit forms of ESC [ and ESC O a VT220 sends in its 8-bit mode.
constexpr uint8_t kCsi = 0x9B;
constexpr uint8_t kSs3 = 0x8F;
constexpr uint8_t kMetaBit = 0x80;
constexpr KeyStroke kNoKey{};

bool IsAltable(uint8_t b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' ||
         b == '=';
}

bool IsFinalByte(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
bool IsParameterOrIntermediate(uint8_t b) {
  return b >= 0x20 && b <= 0x3F;
}

// The parameters of a sequence, "1;5" -> {1, 5}; empty fields are 0. False
// when the sequence holds anything but digits and semicolons.
bool ParseParameters(std::string_view text, std::vector<int>& numbers) {
  numbers.clear();
  if (text.empty()) return true;
  size_t start = 0;
  while (true) {
    size_t end = text.find(';', start);
    std::string_view field = text.substr(start, end == std::string_view::npos ? end : end - start);
    int value = 0;
    if (!field.empty()) {
      auto [ptr, error] = std::from_chars(field.data(), field.data() + field.size(), value);
      if (error != std::errc() || ptr != field.data() + field.size()) return false;
    }
    numbers.push_back(value);
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

// xterm's modifier parameter is 1 + (Shift 1, Alt 2, Ctrl 4); the BIOS
// knows one modifier at a time and looks at Alt first, then Ctrl, then Shift.
Modifier ModifierOf(int parameter) {
  int bits = parameter > 1 ? parameter - 1 : 0;
  if (bits & 2) return Modifier::kAlt;
  if (bits & 4) return Modifier::kCtrl;
  if (bits & 1) return Modifier::kShift;
  return Modifier::kNone;
}

enum class Cursor { kHome, kUp, kPageUp, kLeft, kRight, kEnd, kDown, kPageDown, kInsert, kDelete };

KeyStroke CursorKey(Cursor key, Modifier modifier) {
  static constexpr uint8_t kPlain[] = {scan::kHome,   scan::kUp,    scan::kPageUp, scan::kLeft,
                                       scan::kRight,  scan::kEnd,   scan::kDown,   scan::kPageDown,
                                       scan::kInsert, scan::kDelete};
  // The ordinary BIOS read knows Ctrl only with these six; the enhanced
  // keyboard's other combinations never reach it.
  static constexpr uint8_t kCtrl[] = {scan::kCtrlHome,
                                      0,
                                      scan::kCtrlPageUp,
                                      scan::kCtrlLeft,
                                      scan::kCtrlRight,
                                      scan::kCtrlEnd,
                                      0,
                                      scan::kCtrlPageDown,
                                      0,
                                      0};
  int index = static_cast<int>(key);
  switch (modifier) {
    case Modifier::kNone:
    case Modifier::kShift:
      return ExtendedKey(kPlain[index]);
    case Modifier::kCtrl:
      return kCtrl[index] ? ExtendedKey(kCtrl[index]) : kNoKey;
    case Modifier::kAlt:
      return kNoKey;
  }
  return kNoKey;
}

// ESC [ n ~ (also rxvt's ^ $ @ endings, which carry the modifier themselves).
KeyStroke TildeKey(int number, Modifier modifier) {
  switch (number) {
    case 1:
    case 7:
      return CursorKey(Cursor::kHome, modifier);
    case 2:
      return CursorKey(Cursor::kInsert, modifier);
    case 3:
      return CursorKey(Cursor::kDelete, modifier);
    case 4:
    case 8:
      return CursorKey(Cursor::kEnd, modifier);
    case 5:
      return CursorKey(Cursor::kPageUp, modifier);
    case 6:
      return CursorKey(Cursor::kPageDown, modifier);
    default:
      break;
  }
  if (number >= 11 && number <= 15) return bios::FunctionKey(number - 10, modifier);
  if (number >= 17 && number <= 21) return bios::FunctionKey(number - 11, modifier);
  if (number == 23 || number == 24) return bios::FunctionKey(number - 12, modifier);
  // F13..F20 of a VT220, which the Linux console and rxvt send for Shift-F3..Shift-F10.
  static constexpr int kShifted[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) {
    if (number == kShifted[i] && modifier == Modifier::kNone) {
      return bios::FunctionKey(3 + i, Modifier::kShift);
    }
  }
  return kNoKey;
}

// The letter endings shared by ESC [ and ESC O.
KeyStroke LetterKey(uint8_t finalByte, Modifier modifier) {
  switch (finalByte) {
    case 'A':
      return CursorKey(Cursor::kUp, modifier);
    case 'B':
      return CursorKey(Cursor::kDown, modifier);
    case 'C':
      return CursorKey(Cursor::kRight, modifier);
    case 'D':
      return CursorKey(Cursor::kLeft, modifier);
    case 'H':
      return CursorKey(Cursor::kHome, modifier);
    case 'F':
      return CursorKey(Cursor::kEnd, modifier);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return bios::FunctionKey(finalByte - 'P' + 1, modifier);
    default:
      return kNoKey;
  }
}

// `alt`: an ESC of its own came before the sequence, which the BIOS takes
// before any modifier the sequence carries.
KeyStroke ControlSequenceKey(const std::vector<int>& numbers, uint8_t finalByte, bool alt) {
  int first = numbers.empty() ? 0 : numbers[0];
  Modifier modifier = alt ? Modifier::kAlt : ModifierOf(numbers.size() > 1 ? numbers[1] : 1);
  switch (finalByte) {
    case '~':
      return TildeKey(first, modifier);
    case '^':
    case '@':
      return TildeKey(first, alt ? modifier : Modifier::kCtrl);
    case '$':
      return TildeKey(first, alt ? modifier : Modifier::kShift);
    case 'Z':
      return numbers.size() <= 1 ? ExtendedKey(scan::kTab) : kNoKey;
    default:
      return LetterKey(finalByte, modifier);
  }
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, uint64_t nowMs, std::vector<KeyStroke>& keys) {
  for (char c : bytes) {
    Byte(static_cast<uint8_t>(c), keys);
    lastByteMs_ = nowMs;
  }
}

void KeyDecoder::Expire(uint64_t nowMs, std::vector<KeyStroke>& keys) {
  if (!Pending() || nowMs - lastByteMs_ < kEscapePauseMs) return;
  if (state_ == State::kUtf8) return MetaFallback(keys);
  if (state_ == State::kEscape || state_ == State::kAltEscape) {
    Emit(bios::StrokeForCharacter(kEsc), keys);
  }
  if (state_ == State::kAltEscape) Emit(bios::StrokeForCharacter(kEsc), keys);
  // ESC O and nothing after it was Alt with a capital O.
  if (state_ == State::kSingleShift && sequence_.empty() && !altSequence_) {
    Emit(bios::AltKey('O'), keys);
  }
  state_ = State::kText;
  sequence_.clear();
}

void KeyDecoder::StartSequence(State kind, bool alt) {
  state_ = kind;
  sequence_.clear();
  altSequence_ = alt;
}

void KeyDecoder::Emit(KeyStroke key, std::vector<KeyStroke>& keys) {
  if (key == kNoKey) return;
  keys.push_back(key);
}

void KeyDecoder::Byte(uint8_t byte, std::vector<KeyStroke>& keys) {
  switch (state_) {
    case State::kText:
      return TextByte(byte, keys);
    case State::kEscape:
      return EscapeByte(byte, keys);
    case State::kAltEscape:
      return AltEscapeByte(byte, keys);
    case State::kControl:
    case State::kLinuxFunction:
    case State::kSingleShift:
      return SequenceByte(byte, keys);
    case State::kUtf8:
      return Utf8Byte(byte, keys);
  }
}

void KeyDecoder::TextByte(uint8_t byte, std::vector<KeyStroke>& keys) {
  bool afterCarriageReturn = lastWasCarriageReturn_;
  lastWasCarriageReturn_ = byte == '\r';
  if (byte == kEsc) {
    state_ = State::kEscape;
    return;
  }
  if (byte == '\n') {
    // A pipe ends its lines with LF, or CR LF, where a terminal sends CR.
    if (!afterCarriageReturn) Emit(bios::StrokeForCharacter('\r'), keys);
    return;
  }
  if (byte < 0x80) return Emit(bios::StrokeForCharacter(byte), keys);
  HighByte(byte, keys);
}

void KeyDecoder::HighByte(uint8_t byte, std::vector<KeyStroke>& keys) {
  if (byte == kCsi) return StartSequence(State::kControl, false);
  if (byte == kSs3) return StartSequence(State::kSingleShift, false);
  if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::kUtf8;
    continuationBytes_ = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : 1;
    codePoint_ = byte & (0x3F >> continuationBytes_);
    utf8Bytes_.assign(1, static_cast<char>(byte));
    return;
  }
  // No byte of UTF-8 can start here: a terminal that sets the meta bit for
  // Alt sent an Alt key (Alt-X is F8h); anything else is dropped.
  uint8_t plain = byte & ~kMetaBit;
  if (IsAltable(plain)) Emit(bios::AltKey(static_cast<char>(plain)), keys);
}

void KeyDecoder::Utf8Byte(uint8_t byte, std::vector<KeyStroke>& keys) {
  if ((byte & 0xC0) != 0x80) {
    MetaFallback(keys);
    return TextByte(byte, keys);
  }
  utf8Bytes_ += static_cast<char>(byte);
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--continuationBytes_ > 0) return;
  state_ = State::kText;
  if (auto glyph = HighGlyphOfCodePoint(codePoint_)) Emit(KeyStroke{*glyph, 0}, keys);
}

void KeyDecoder::MetaFallback(std::vector<KeyStroke>& keys) {
  // Alt-S (F3h) looks like the start of a four-byte character; when the rest
  // never comes, each byte was a key with the meta bit.
  state_ = State::kText;
  std::string bytes;
  bytes.swap(utf8Bytes_);
  for (char c : bytes) {
    uint8_t plain = static_cast<uint8_t>(c) & ~kMetaBit;
    if (IsAltable(plain)) Emit(bios::AltKey(static_cast<char>(plain)), keys);
  }
}

void KeyDecoder::EscapeByte(uint8_t byte, std::vector<KeyStroke>& keys) {
  sequence_.clear();
  if (byte == '[') return StartSequence(State::kControl, false);
  if (byte == 'O') return StartSequence(State::kSingleShift, false);
  if (byte == kEsc) {
    // Alt with a function or cursor key, when a sequence follows.
    state_ = State::kAltEscape;
    return;
  }
  state_ = State::kText;
  if (IsAltable(byte)) Emit(bios::AltKey(static_cast<char>(byte)), keys);
}

void KeyDecoder::AltEscapeByte(uint8_t byte, std::vector<KeyStroke>& keys) {
  if (byte == '[') return StartSequence(State::kControl, true);
  if (byte == 'O') return StartSequence(State::kSingleShift, true);
  // The first ESC was the Esc key; the second one starts afresh.
  Emit(bios::StrokeForCharacter(kEsc), keys);
  state_ = State::kEscape;
  EscapeByte(byte, keys);
}

void KeyDecoder::SequenceByte(uint8_t byte, std::vector<KeyStroke>& keys) {
  if (state_ == State::kControl && sequence_.empty() && byte == '[') {
    state_ = State::kLinuxFunction;  // ESC [ [ A .. ESC [ [ E: F1..F5
    sequence_ += '[';
    return;
  }
  if (state_ == State::kLinuxFunction && sequence_.size() == 1) {
    state_ = State::kText;
    sequence_.clear();
    if (byte >= 'A' && byte <= 'E') {
      Modifier modifier = altSequence_ ? Modifier::kAlt : Modifier::kNone;
      return Emit(bios::FunctionKey(byte - 'A' + 1, modifier), keys);
    }
    if (IsParameterOrIntermediate(byte) || IsFinalByte(byte)) return;
    return TextByte(byte, keys);
  }
  if (IsParameterOrIntermediate(byte) && state_ != State::kLinuxFunction) {
    if (sequence_.size() < kLongestSequence)
      sequence_ += static_cast<char>(byte);
    else
      sequence_ = "?";  // far too long: read to its end, then dropped
    return;
  }
  if (IsFinalByte(byte)) return Finish(byte, keys);
  // A control character or a byte above 7Fh cannot belong to a sequence: the
  // sequence is dropped and the byte read afresh.
  state_ = State::kText;
  sequence_.clear();
  TextByte(byte, keys);
}

void KeyDecoder::Finish(uint8_t finalByte, std::vector<KeyStroke>& keys) {
  State kind = state_;
  state_ = State::kText;
  std::vector<int> numbers;
  bool parsed = ParseParameters(sequence_, numbers);
  sequence_.clear();
  if (!parsed) return;
  if (kind == State::kSingleShift) {
    // Old xterms put the modifier here: ESC O 2 P is Shift-F1.
    Modifier modifier =
        altSequence_ ? Modifier::kAlt : ModifierOf(numbers.empty() ? 1 : numbers.back());
    return Emit(LetterKey(finalByte, modifier), keys);
  }
  Emit(ControlSequenceKey(numbers, finalByte, altSequence_), keys);
}

}  // namespace pc::host
