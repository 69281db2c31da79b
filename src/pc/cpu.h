#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace pc {

using InterruptHandler = std::function<void()>;

// What of the CPU the door's code sees: the interrupt flag and the vector table.
// Hardware interrupts are delivered (by the machine, through the 8259 pair)
// only while the flag is set and no handler is running: handlers never nest.
class Cpu {
 public:
  void DisableInterrupts() { interruptsEnabled_ = false; }
  void EnableInterrupts();  // delivers what is pending
  bool InterruptsEnabled() const { return interruptsEnabled_; }

  void SetVector(uint8_t vector, InterruptHandler handler) {
    vectors_[vector] = std::move(handler);
  }
  const InterruptHandler& GetVector(uint8_t vector) const { return vectors_[vector]; }

  // Called by the machine after port writes, when interrupts are enabled again
  // and in Idle: asks the interrupt controller for pending requests.
  std::function<void()> deliverPending;
  bool inHandler = false;

 private:
  bool interruptsEnabled_ = true;
  std::array<InterruptHandler, 256> vectors_{};
};

// CLI for a scope; the flag is put back as it was.
class InterruptGuard {
 public:
  explicit InterruptGuard(Cpu& cpu) : cpu_(cpu), wasEnabled_(cpu.InterruptsEnabled()) {
    cpu_.DisableInterrupts();
  }
  ~InterruptGuard() {
    if (wasEnabled_) cpu_.EnableInterrupts();
  }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  Cpu& cpu_;
  bool wasEnabled_;
};

}  // namespace pc
