#include "pc/host/line_layer.h"

namespace pc::host {

void LineLayers::Down(size_t from, std::span<const uint8_t> bytes, LineBytes& out) {
  if (from == 0) {
    out.insert(out.end(), bytes.begin(), bytes.end());
    return;
  }
  LineBytes& below = below_[from - 1];
  below.clear();
  for (uint8_t byte : bytes) layers_[from - 1]->ToCaller(byte, below);
  Down(from - 1, below, out);
}

void LineLayers::Begin(LineBytes& toCaller) {
  for (size_t i = 0; i < layers_.size(); ++i) {
    LineBytes said;
    layers_[i]->Begin(said);
    Down(i, said, toCaller);
  }
}

void LineLayers::FromCaller(std::span<const uint8_t> bytes, LineBytes& toDoor, LineBytes& reply) {
  LineBytes current(bytes.begin(), bytes.end());
  for (size_t i = 0; i < layers_.size(); ++i) {
    LineBytes passed, answer;
    layers_[i]->FromCaller(current, passed, answer);
    if (!answer.empty()) Down(i, answer, reply);
    current.swap(passed);
  }
  toDoor.insert(toDoor.end(), current.begin(), current.end());
}

void LineLayers::ToCaller(uint8_t byte, LineBytes& out) {
  if (layers_.empty()) {
    out.push_back(byte);
    return;
  }
  LineBytes& made = below_.back();
  made.clear();
  layers_.back()->ToCaller(byte, made);
  Down(layers_.size() - 1, made, out);
}

size_t LineLayers::MaxExpansion() const {
  size_t most = 1;
  for (const auto& layer : layers_) most *= layer->MaxExpansion();
  return most;
}

}  // namespace pc::host
