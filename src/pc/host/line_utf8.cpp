#include "pc/host/line_utf8.h"

#include <array>

#include "pc/host/console_glyphs.h"

namespace pc::host {
namespace {

constexpr uint8_t kEsc = 0x1B;
constexpr uint8_t kFormFeed = 0x0C;
constexpr uint8_t kClearAndHome[] = {kEsc, '[', '2', 'J', kEsc, '[', 'H'};

bool IsContinuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// Bytes that go to the caller as they are while no escape sequence is open.
constexpr std::array<bool, 256> kPassesAsIs = [] {
  std::array<bool, 256> passes{};
  for (size_t byte = 0; byte < 0x80; ++byte) passes[byte] = byte != kEsc && byte != kFormFeed;
  return passes;
}();

bool EndsControlSequence(uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

void Utf8Layer::Begin(LineBytes& toCaller) {
  (void)toCaller;
  pending_ = 0;
  escape_ = Escape::kNone;
}

void Utf8Layer::ToCaller(uint8_t byte, LineBytes& out) {
  if (escape_ != Escape::kNone) {
    // ESC [ ... final, or ESC and one byte.
    bool ends = escape_ == Escape::kStarted ? byte != '[' : EndsControlSequence(byte);
    escape_ = ends ? Escape::kNone : Escape::kControl;
    out.push_back(byte);
    return;
  }
  if (byte == kEsc) escape_ = Escape::kStarted;
  if (byte < 0x80) {
    out.push_back(byte);
    if (byte == kFormFeed)
      out.insert(out.end(), std::begin(kClearAndHome), std::end(kClearAndHome));
    return;
  }
  std::string_view glyph = Utf8OfGlyph(byte);
  out.insert(out.end(), glyph.begin(), glyph.end());
}

// Text is mostly ASCII and colour sequences: runs of either go out as they
// are, and the rest byte by byte.
void Utf8Layer::ToCaller(std::span<const uint8_t> bytes, LineBytes& out) {
  const uint8_t* next = bytes.data();
  const uint8_t* end = next + bytes.size();
  while (next != end) {
    const uint8_t* run = next;
    if (escape_ == Escape::kControl) {
      while (next != end && !EndsControlSequence(*next)) ++next;
      if (next != end) {
        ++next;  // the final byte is the sequence's too
        escape_ = Escape::kNone;
      }
      out.insert(out.end(), run, next);
      continue;
    }
    if (escape_ == Escape::kNone) {
      while (next != end && kPassesAsIs[*next]) ++next;
      out.insert(out.end(), run, next);
      if (next == end) return;
    }
    ToCaller(*next++, out);
  }
}

void Utf8Layer::FromCaller(std::span<const uint8_t> bytes, LineBytes& toDoor, LineBytes& reply) {
  (void)reply;
  for (uint8_t byte : bytes) Decode(byte, toDoor);
}

void Utf8Layer::StartSequence(uint8_t byte) {
  pending_ = 0;
  if (byte >= 0xC2 && byte <= 0xDF) {
    pending_ = 1;
    codePoint_ = byte & 0x1F;
    least_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    pending_ = 2;
    codePoint_ = byte & 0x0F;
    least_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    pending_ = 3;
    codePoint_ = byte & 0x07;
    least_ = 0x10000;
  }
  // C0, C1 (always overlong), F5..FF and a lone continuation start nothing.
}

void Utf8Layer::Decode(uint8_t byte, LineBytes& toDoor) {
  if (byte < 0x80) {
    pending_ = 0;  // a sequence cut short is dropped, the ASCII byte is not
    toDoor.push_back(byte);
    return;
  }
  if (!IsContinuation(byte) || pending_ == 0) {
    StartSequence(byte);
    return;
  }
  codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
  if (--pending_ > 0) return;
  bool surrogate = codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF;
  if (codePoint_ < least_ || surrogate || codePoint_ > 0x10FFFF) return;
  if (std::optional<uint8_t> glyph = HighGlyphOfCodePoint(codePoint_)) toDoor.push_back(*glyph);
}

}  // namespace pc::host
