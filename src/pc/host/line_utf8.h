#pragma once

#include <cstdint>

#include "pc/host/line_layer.h"

namespace pc::host {

// A caller whose terminal speaks UTF-8: each byte the door sends goes as the
// UTF-8 of its code-page-437 character (the console's table), escape
// sequences and the other control bytes untouched, and a form feed is
// followed by a clear and home that a terminal ignoring FF obeys. The
// caller's UTF-8 comes back as the code-page-437 byte that shows the
// character; a character the code page has not, or a malformed sequence
// (overlong, a surrogate, a lone continuation), becomes no key.
class Utf8Layer final : public LineLayer {
 public:
  void Begin(LineBytes& toCaller) override;
  void FromCaller(std::span<const uint8_t> bytes, LineBytes& toDoor, LineBytes& reply) override;
  void ToCaller(uint8_t byte, LineBytes& out) override;
  void ToCaller(std::span<const uint8_t> bytes, LineBytes& out) override;
  bool IsProtocol() const override { return false; }

 private:
  void Decode(uint8_t byte, LineBytes& toDoor);
  void StartSequence(uint8_t byte);

  // The caller's sequence under way: continuation bytes still to come, the
  // code point so far, and the least a sequence of its length may stand for.
  int pending_ = 0;
  char32_t codePoint_ = 0;
  char32_t least_ = 0;
  // The door's escape sequence under way: its bytes pass untouched.
  enum class Escape : uint8_t { kNone, kStarted, kControl } escape_ = Escape::kNone;
};

}  // namespace pc::host
