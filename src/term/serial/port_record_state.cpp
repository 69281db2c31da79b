/*
 * Takes over a record's UART, lets it go, and copies its registers out and back. Activate sets up
 * the UART before it opens the interrupt controller's mask; Deactivate silences the UART before it
 * closes the mask. ReleaseUart joins the steps at close: deactivate, put back either the whole
 * saved state or just the vector, then hang up if asked.
 */
#include "pc/machine.h"
#include "pc/pic_registers.h"
#include "pc/uart_registers.h"
#include "term/serial/port_options.h"
#include "term/serial/port_record.h"
#include "term/serial/port_table.h"
#include "term/serial/serial_driver.h"

namespace serial {

using namespace pc::uart;
using namespace pc::pic;

void PortRecord::Activate(bool installVector) {
  WriteModemControl(static_cast<uint8_t>(modemControl | kMcrOut2));
  Out(kInterruptEnable, 0);
  interruptEnable = kIerNormal;
  Out(kInterruptEnable, interruptEnable);
  ReadLineAndModemStatus();
  ClearPendingReads();
  if (irq >= 8) options |= kOptionSecondController;
  // The vector must point at the entry before the mask opens, or the first interrupt could run the
  // old handler.
  if (installVector) driver.PointVectorAtEntry(*this);
  {
    pc::InterruptGuard noInterrupts(cpu());
    uint8_t mask = io().In(MaskPort());
    io().Out(MaskPort(), static_cast<uint8_t>(mask & ~MaskBit()));
    // IRQ 8 to 15 reach the CPU through the second controller, so the cascade input on the first
    // must be open too. Deactivate leaves it open.
    if (irq >= 8) {
      uint8_t master = io().In(kMasterMask);
      io().Out(kMasterMask, static_cast<uint8_t>(master & ~kCascadeBit));
    }
    transmitterIdle = true;
    transmitInterruptOn = false;
  }
}

void PortRecord::Deactivate(bool restoreVector) {
  WriteModemControl(static_cast<uint8_t>(modemControl & ~kMcrOut2));
  interruptEnable = 0;
  Out(kInterruptEnable, 0);
  ReadLineAndModemStatus();
  ClearPendingReads();
  {
    pc::InterruptGuard noInterrupts(cpu());
    uint8_t mask = io().In(MaskPort());
    io().Out(MaskPort(), static_cast<uint8_t>(mask | MaskBit()));
  }
  if (restoreVector) cpu().SetVector(vector, vectorAtOpen);
}

void PortRecord::SaveState(UartState& state) {
  pc::InterruptGuard noInterrupts(cpu());
  state.masterMask = io().In(kMasterMask);
  // Read before DLAB is set: with it set, offsets 0 and 1 are the divisor latch, not data and
  // interrupt enable. The guard keeps the handler from reading a divisor as data.
  state.interruptEnable = In(kInterruptEnable);
  state.modemControl = In(kModemControl);
  state.lineControl = In(kLineControl);
  Out(kLineControl, static_cast<uint8_t>(state.lineControl | kLcrDlab));
  state.divisorLow = In(kData);
  state.divisorHigh = In(kInterruptEnable);
  Out(kLineControl, state.lineControl);
  state.interruptId = uartClass == UartClass::k16550A ? In(kInterruptId) : 0;
  state.vectorKept = IsPortTableAddress(base());
  state.vector = state.vectorKept ? cpu().GetVector(vector) : pc::InterruptHandler{};
}

void PortRecord::RestoreState(const UartState& state) {
  {
    pc::InterruptGuard noInterrupts(cpu());
    interruptEnable = state.interruptEnable;
    Out(kInterruptEnable, state.interruptEnable);
    WriteModemControl(state.modemControl);
    Out(kLineControl, static_cast<uint8_t>(state.lineControl | kLcrDlab));
    Out(kData, state.divisorLow);
    Out(kInterruptEnable, state.divisorHigh);
    Out(kLineControl, state.lineControl);
    lineControl = state.lineControl;
  }
  if (uartClass == UartClass::k16550A) {
    bool fifosWereOn = (state.interruptId & kIirFifosEnabled) == kIirFifosEnabled;
    // The FIFO control register cannot be read back, so its state is inferred from the saved IIR
    // and the register gets one of two fixed values.
    Out(kFifoControl, 0x01);
    Out(kFifoControl, fifosWereOn ? 0x81 : 0x00);
  }
  if (state.vectorKept) cpu().SetVector(vector, state.vector);
  {
    pc::InterruptGuard noInterrupts(cpu());
    io().Out(kMasterMask, state.masterMask);
  }
  uint16_t divisor = static_cast<uint16_t>(state.divisorLow | (state.divisorHigh << 8));
  // Low 0x80 and high 0x01 make divisor 384; a zero divisor leaves the recorded speed alone
  // instead of dividing by zero.
  if (divisor != 0) line.speed = kBaseRate / divisor;
  ReadLineAndModemStatus();
  ClearPendingReads();
}

}  // namespace serial

namespace serial {

void PortRecord::ReleaseUart() {
  Deactivate(false);
  if (options & kOptionRestoreOnClose) {
    RestoreState(savedAtOpen);
    // The vector must not be left pointing at a record that is going away.
    if (!savedAtOpen.vectorKept) cpu().SetVector(vector, vectorAtOpen);
  } else {
    cpu().SetVector(vector, vectorAtOpen);
    WriteModemControl(static_cast<uint8_t>(modemControl & ~kMcrOut2));
  }
  // Comes after any restore, which may have raised DTR and RTS again.
  if (options & kOptionHangUpOnClose) WriteModemControl(0);
  ReadLineAndModemStatus();
  ClearPendingReads();
}

}  // namespace serial
