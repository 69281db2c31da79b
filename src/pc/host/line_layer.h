#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace pc::host {

using LineBytes = std::vector<uint8_t>;

// One filter between a line's host descriptor and the UART model: a
// protocol the caller's side speaks (telnet) or the character set its
// terminal shows. A layer does no I/O: it only turns bytes into bytes, so
// that any split of the stream can be tried on it.
class LineLayer {
 public:
  virtual ~LineLayer() = default;

  // A new call: the state of the last one is forgotten, and what the layer
  // says first (a telnet offer) is appended to `toCaller`.
  virtual void Begin(LineBytes& toCaller) { (void)toCaller; }
  // Bytes from the caller's side: what the door is to see goes to `toDoor`,
  // what the layer must answer the caller (a negotiation) to `reply`.
  virtual void FromCaller(std::span<const uint8_t> bytes, LineBytes& toDoor, LineBytes& reply) = 0;
  // One byte from the door: its form on the caller's side goes to `out`.
  virtual void ToCaller(uint8_t byte, LineBytes& out) = 0;
  // A run of the door's bytes, as the same bytes one by one would go. A
  // layer may do it faster where most bytes pass untouched.
  virtual void ToCaller(std::span<const uint8_t> bytes, LineBytes& out) {
    for (uint8_t byte : bytes) ToCaller(byte, out);
  }
  // A protocol layer stays while a program run on the line speaks through
  // it; a presentation layer (the character set) does not: a transfer's
  // bytes are binary.
  virtual bool IsProtocol() const = 0;
};

// The layers of one line, the caller's side first. Bytes from the caller
// pass them in that order, the door's bytes the other way; a reply goes to
// the caller through the layers nearer the caller than the one that made it.
class LineLayers {
 public:
  void Add(std::unique_ptr<LineLayer> layer) {
    layers_.push_back(std::move(layer));
    below_.emplace_back();
  }
  bool empty() const { return layers_.empty(); }

  void Begin(LineBytes& toCaller);
  void FromCaller(std::span<const uint8_t> bytes, LineBytes& toDoor, LineBytes& reply);
  void ToCaller(std::span<const uint8_t> bytes, LineBytes& out);

  // The protocol layers only (those nearest the caller), for a program that
  // speaks through the line while the door does not: its bytes are binary.
  bool HasProtocol() const { return ProtocolDepth() > 0; }
  void ProtocolFromCaller(std::span<const uint8_t> bytes, LineBytes& toProgram, LineBytes& reply);
  void ProtocolToCaller(std::span<const uint8_t> bytes, LineBytes& out);

 private:
  // Bytes made by layer `from` on their way out through the layers below it.
  void Down(size_t from, std::span<const uint8_t> bytes, LineBytes& out);
  void Up(size_t depth, std::span<const uint8_t> bytes, LineBytes& out, LineBytes& reply);
  size_t ProtocolDepth() const;

  std::vector<std::unique_ptr<LineLayer>> layers_;
  // What each layer made of a run, kept so that a run costs no allocation.
  std::vector<LineBytes> below_;
};

}  // namespace pc::host
