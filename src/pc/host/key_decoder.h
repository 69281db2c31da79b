#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios/key_stroke.h"

namespace pc::host {

// Turns the bytes a host terminal sends for its keys into the BIOS's
// (character, scan code) pairs: xterm, VT220 (7- and 8-bit), rxvt and
// Linux-console sequences for the function and cursor keys; Alt as an ESC in
// front of a letter or of a whole sequence, or as the meta bit set on a
// letter; DEL or BS for Backspace, CR (or a lone LF) for Enter, UTF-8 for the
// code page's letters. An ESC the terminal follows with nothing for a short
// pause is the Esc key. A sequence that is not understood is dropped whole.
class KeyDecoder {
 public:
  static constexpr uint64_t kEscapePauseMs = 100;

  // Decodes bytes that arrived at the given time; finished keys are appended.
  void Feed(std::string_view bytes, uint64_t nowMs, std::vector<bios::KeyStroke>& keys);
  // Ends a sequence the terminal has left unfinished for the pause: a lone
  // ESC becomes the Esc key, anything longer is dropped.
  void Expire(uint64_t nowMs, std::vector<bios::KeyStroke>& keys);
  // A sequence is waiting for more bytes (Expire needs calling).
  bool Pending() const { return state_ != State::kText; }

 private:
  enum class State { kText, kEscape, kAltEscape, kControl, kLinuxFunction, kSingleShift, kUtf8 };
  static constexpr size_t kLongestSequence = 32;

  void Byte(uint8_t byte, std::vector<bios::KeyStroke>& keys);
  void TextByte(uint8_t byte, std::vector<bios::KeyStroke>& keys);
  void EscapeByte(uint8_t byte, std::vector<bios::KeyStroke>& keys);
  void SequenceByte(uint8_t byte, std::vector<bios::KeyStroke>& keys);
  void AltEscapeByte(uint8_t byte, std::vector<bios::KeyStroke>& keys);
  void HighByte(uint8_t byte, std::vector<bios::KeyStroke>& keys);
  void Utf8Byte(uint8_t byte, std::vector<bios::KeyStroke>& keys);
  // The bytes of an unfinished UTF-8 character were meta-bit keys after all.
  void MetaFallback(std::vector<bios::KeyStroke>& keys);
  void StartSequence(State kind, bool alt);
  void Finish(uint8_t finalByte, std::vector<bios::KeyStroke>& keys);
  void Emit(bios::KeyStroke key, std::vector<bios::KeyStroke>& keys);

  State state_ = State::kText;
  std::string sequence_;      // parameter and intermediate bytes of the sequence so far
  bool altSequence_ = false;  // the sequence came after an ESC of its own: Alt
  bool lastWasCarriageReturn_ = false;
  char32_t codePoint_ = 0;
  int continuationBytes_ = 0;
  std::string utf8Bytes_;  // the bytes of the character so far
  uint64_t lastByteMs_ = 0;
};

}  // namespace pc::host
