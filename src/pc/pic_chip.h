#pragma once

#include <bit>
#include <cstdint>
#include <optional>

#include "pc/io_bus.h"

namespace pc {

// One 8259 interrupt controller in the AT's set-up: edge-triggered, fully
// nested priorities (input 0 highest), non-specific and specific EOI.
class PicChip : public IoDevice {
 public:
  PicChip(uint8_t vectorBase, uint8_t mask) : vectorBase_(vectorBase), imr_(mask) {}

  uint8_t ReadPort(uint16_t offset) override;
  void WritePort(uint16_t offset, uint8_t value) override;

  // The level of one input; a rising edge latches a request, a request whose
  // line falls before it is taken goes away.
  void SetInput(int input, bool high) { SetInputBit(static_cast<uint8_t>(1u << input), high); }
  void SetInputBit(uint8_t bit, bool high) {
    if (high) {
      irr_ |= static_cast<uint8_t>(bit & ~levels_);
      levels_ |= bit;
    } else {
      irr_ &= static_cast<uint8_t>(~bit);
      levels_ &= static_cast<uint8_t>(~bit);
    }
  }
  // An input that is high fell and rose again: a new edge.
  void RetriggerBit(uint8_t bit) { irr_ |= bit; }
  // The input the chip would interrupt for now: requested, unmasked, and of
  // higher priority than every input in service.
  std::optional<int> PendingInput() const {
    // Fully nested: only inputs above the highest one in service may interrupt.
    unsigned inService = isr_;
    unsigned above = inService == 0 ? 0xFFu : (inService & (0u - inService)) - 1u;
    unsigned candidates = irr_ & ~static_cast<unsigned>(imr_) & above;
    if (candidates == 0) return std::nullopt;
    return std::countr_zero(candidates);
  }
  // INTA for that input: in service from now until its EOI.
  void Acknowledge(int input);
  void EndOfInterrupt();  // non-specific: the highest input in service

  uint8_t vectorBase() const { return vectorBase_; }
  uint8_t mask() const { return imr_; }
  uint8_t requests() const { return irr_; }
  uint8_t inService() const { return isr_; }

 private:
  void WriteCommand(uint8_t value);
  void WriteData(uint8_t value);

  uint8_t vectorBase_;
  uint8_t imr_;
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t levels_ = 0;
  bool readInService_ = false;  // OCW3: port 20h/A0h reads ISR instead of IRR
  int initWordsLeft_ = 0;       // ICW2..ICW4 still expected on the data port
  bool expectIcw4_ = false;
  bool singleMode_ = false;
};

}  // namespace pc
