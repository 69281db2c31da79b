#include "pc/cpu.h"

namespace pc {

void Cpu::EnableInterrupts() {
  interruptsEnabled_ = true;
  // STI inside a handler takes nothing: handlers never nest.
  if (deliverPending && !inHandler) deliverPending();
}

}  // namespace pc
