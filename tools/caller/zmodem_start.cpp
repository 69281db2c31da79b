/*
 * Finds the header that opens a session in bytes that arrive in chunks, and builds hex headers to
 * send. Scan joins the end of one chunk to the next, so chunks must be passed in line order; a
 * find empties that carried tail.
 */
#include "caller/zmodem_start.h"

#include <algorithm>

namespace caller {
namespace {

// "*", ZDLE, "B", then the frame type in hex: 00 is ZRQINIT, 01 is ZRINIT.
constexpr std::string_view kOfferHeader =
    "*\x18"
    "B00";
constexpr std::string_view kRequestHeader =
    "*\x18"
    "B01";
constexpr size_t kHeaderLength = kOfferHeader.size();

// Polynomial 0x1021, high bit first, starting from zero; HexHeader runs it over the raw bytes,
// before they become hex digits.
uint16_t Crc16(std::string_view bytes) {
  uint16_t crc = 0;
  for (char c : bytes) {
    crc ^= static_cast<uint16_t>(static_cast<uint8_t>(c) << 8);
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 0x8000) != 0 ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                : static_cast<uint16_t>(crc << 1);
    }
  }
  return crc;
}

void AppendHex(std::string& text, uint8_t byte) {
  constexpr const char* kDigits = "0123456789abcdef";
  text += kDigits[byte >> 4];
  text += kDigits[byte & 0x0F];
}

}  // namespace

ZmodemStartFound ZmodemStartWatch::Scan(std::string_view bytes) {
  std::string window = tail_ + std::string(bytes);
  size_t offer = window.find(kOfferHeader);
  size_t request = window.find(kRequestHeader);
  // npos is the largest size_t, so the minimum is the earlier header, or the only one found.
  size_t at = std::min(offer, request);
  if (at == std::string::npos) {
    // A header has five characters, so at most four can be an unfinished one.
    size_t keep = std::min(window.size(), kHeaderLength - 1);
    tail_ = window.substr(window.size() - keep);
    return {};
  }
  // "**" opens the header; the terminal shows neither star.
  while (at > 0 && window[at - 1] == '*') --at;
  size_t carried = tail_.size();
  tail_.clear();
  // With "ab**" carried and ZDLE "B00" arriving, at is 2 and carried 4, so before is 0.
  size_t before = at >= carried ? at - carried : 0;
  return {offer < request ? ZmodemStart::kOffer : ZmodemStart::kRequest, before};
}

std::string HexHeader(uint8_t type, uint32_t flags) {
  std::string body(1, static_cast<char>(type));
  for (int shift = 0; shift < 32; shift += 8) body += static_cast<char>((flags >> shift) & 0xFF);
  uint16_t crc = Crc16(body);
  std::string frame =
      "**\x18"
      "B";
  for (char c : body) AppendHex(frame, static_cast<uint8_t>(c));
  AppendHex(frame, static_cast<uint8_t>(crc >> 8));
  AppendHex(frame, static_cast<uint8_t>(crc & 0xFF));
  frame += "\r\x8a";
  return frame;
}

}  // namespace caller
