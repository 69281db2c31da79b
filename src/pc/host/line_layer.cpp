/*
 * Runs bytes through a stack of filters, where index 0 is nearest the caller. Up feeds each
 * layer's output to the next one inward, and Down recurses outward to index 0. The protocol
 * variants use the same two walks, but start or stop at ProtocolDepth.
 */
#include "pc/host/line_layer.h"

namespace pc::host {

void LineLayers::Down(size_t from, std::span<const uint8_t> bytes, LineBytes& out) {
  if (from == 0) {
    out.insert(out.end(), bytes.begin(), bytes.end());
    return;
  }
  if (from == 1) {
    layers_[0]->ToCaller(bytes, out);
    return;
  }
  // Each level writes its own buffer and the recursion only touches lower ones, so `below` stays
  // intact while it is read. From depth 2, layer 1 fills below_[1] and layer 0 turns that into
  // `out`.
  LineBytes& below = below_[from - 1];
  below.clear();
  layers_[from - 1]->ToCaller(bytes, below);
  Down(from - 1, below, out);
}

void LineLayers::Begin(LineBytes& toCaller) {
  for (size_t i = 0; i < layers_.size(); ++i) {
    LineBytes said;
    layers_[i]->Begin(said);
    Down(i, said, toCaller);
  }
}

void LineLayers::Up(size_t depth, std::span<const uint8_t> bytes, LineBytes& out,
                    LineBytes& reply) {
  LineBytes current(bytes.begin(), bytes.end());
  for (size_t i = 0; i < depth; ++i) {
    LineBytes passed, answer;
    layers_[i]->FromCaller(current, passed, answer);
    // Depth i leaves out layer i itself, so its answer passes only layers 0 to i-1.
    if (!answer.empty()) Down(i, answer, reply);
    current.swap(passed);
  }
  out.insert(out.end(), current.begin(), current.end());
}

void LineLayers::FromCaller(std::span<const uint8_t> bytes, LineBytes& toDoor, LineBytes& reply) {
  Up(layers_.size(), bytes, toDoor, reply);
}

void LineLayers::ToCaller(std::span<const uint8_t> bytes, LineBytes& out) {
  Down(layers_.size(), bytes, out);
}

size_t LineLayers::ProtocolDepth() const {
  // Counting stops at the first presentation layer.
  size_t depth = 0;
  while (depth < layers_.size() && layers_[depth]->IsProtocol()) ++depth;
  return depth;
}

void LineLayers::ProtocolFromCaller(std::span<const uint8_t> bytes, LineBytes& toProgram,
                                    LineBytes& reply) {
  Up(ProtocolDepth(), bytes, toProgram, reply);
}

void LineLayers::ProtocolToCaller(std::span<const uint8_t> bytes, LineBytes& out) {
  Down(ProtocolDepth(), bytes, out);
}

}  // namespace pc::host
