#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pc/host/line_layer.h"

namespace pc::host {

namespace telnet {
inline constexpr uint8_t kIac = 255;
inline constexpr uint8_t kDont = 254;
inline constexpr uint8_t kDo = 253;
inline constexpr uint8_t kWont = 252;
inline constexpr uint8_t kWill = 251;
inline constexpr uint8_t kSb = 250;
inline constexpr uint8_t kSe = 240;
inline constexpr uint8_t kBinary = 0;
inline constexpr uint8_t kEcho = 1;
inline constexpr uint8_t kSuppressGoAhead = 3;
}  // namespace telnet

// The telnet protocol on a line, as a BBS speaks it (the caller's end is
// the "caller" here, and the door's end "this side"): on a new call it offers
// to echo, to suppress go-ahead both ways and binary both ways, and refuses
// every other option. Negotiation follows the Q method (RFC 1143), so that
// every request is answered once and no answer starts a loop; the caller's
// keys flow from the first byte, without waiting for answers. Commands and
// subnegotiations are taken out of the caller's stream; IAC IAC is one 0xFF
// both ways; while a side is not binary, its CR goes as CR NUL (or CR LF) and
// comes back as one CR.
class TelnetLayer final : public LineLayer {
 public:
  // The door's side offers as a BBS does. A caller's side (a test's or a
  // SysOp's client) offers nothing, lets the door echo, and agrees to
  // suppress go-ahead and to binary both ways.
  enum class Side : uint8_t { kDoor, kCaller };
  explicit TelnetLayer(Side side = Side::kDoor) : side_(side) {}

  // A subnegotiation longer than this is not one: the layer stops skipping
  // it, and what follows is the caller's bytes again.
  static constexpr size_t kSubnegotiationLimit = 512;

  void Begin(LineBytes& toCaller) override;
  void FromCaller(std::span<const uint8_t> bytes, LineBytes& toDoor, LineBytes& reply) override;
  void ToCaller(uint8_t byte, LineBytes& out) override;
  void ToCaller(std::span<const uint8_t> bytes, LineBytes& out) override;
  bool IsProtocol() const override { return true; }

  // Whether the option is on for this side (WILL/DO agreed) or the caller's.
  bool OursOn(uint8_t option) const { return ours_[option] == State::kYes; }
  bool TheirsOn(uint8_t option) const { return theirs_[option] == State::kYes; }

 private:
  enum class State : uint8_t { kNo, kYes, kWantNo, kWantYes };
  enum class Parse : uint8_t { kData, kCommand, kOption, kSub, kSubCommand };

  bool WeDo(uint8_t option) const;
  bool WeLetPeerDo(uint8_t option) const;
  void Take(uint8_t byte, LineBytes& toDoor, LineBytes& reply);
  void TakeData(uint8_t byte, LineBytes& toDoor);
  void TakeCommand(uint8_t byte, LineBytes& toDoor);
  void Negotiate(uint8_t verb, uint8_t option, LineBytes& reply);
  // One side of an option: a request to turn it on (WILL or DO) or off.
  static void Request(State& state, bool on, bool agreeable, uint8_t yes, uint8_t no,
                      uint8_t option, LineBytes& reply);

  Side side_;
  std::array<State, 256> ours_{};    // WILL/WONT: what this side does
  std::array<State, 256> theirs_{};  // DO/DONT: what the caller does
  Parse parse_ = Parse::kData;
  uint8_t verb_ = 0;
  size_t subLength_ = 0;
  bool afterCallerCr_ = false;  // the caller's last data byte was CR (not binary)
  bool afterDoorCr_ = false;    // the door's last byte was CR (not binary)
};

}  // namespace pc::host
