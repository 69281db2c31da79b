/*
 * Starts and stops a SerialPort's interrupts and saves and restores its UART. On open the driver
 * calls SaveState first, then Deactivate and Activate to begin from a known state; on close
 * ReleaseUart takes the port back out of service. interruptEnable_ and lineControl_ mirror UART
 * registers, so they are set along with the register writes.
 */
#include "pc/machine.h"
#include "pc/pic_registers.h"
#include "pc/uart_registers.h"
#include "term/serial/port_options.h"
#include "term/serial/port_table.h"
#include "term/serial/serial_driver.h"
#include "term/serial/serial_port.h"

namespace serial {

using namespace pc::uart;
using namespace pc::pic;

void SerialPort::Activate(bool installVector) {
  WriteModemControl(static_cast<uint8_t>(modemControl_ | kMcrOut2));
  Out(kInterruptEnable, 0);
  interruptEnable_ = kIerNormal;
  Out(kInterruptEnable, interruptEnable_);
  ReadLineAndModemStatus();
  ClearPendingReads();
  if (irq_ >= 8) options_ |= kOptionSecondController;
  if (installVector) driver_.PointVectorAtEntry(*this);
  {
    pc::InterruptGuard noInterrupts(cpu());
    // The mask register is shared with other devices, so one bit is changed by read, modify and
    // write with interrupts off.
    uint8_t mask = io().In(MaskPort());
    io().Out(MaskPort(), static_cast<uint8_t>(mask & ~MaskBit()));
    if (irq_ >= 8) {
      uint8_t master = io().In(kMasterMask);
      io().Out(kMasterMask, static_cast<uint8_t>(master & ~kCascadeBit));
    }
    // Matches kIerNormal above: no THRE interrupt is expected, so the first byte queued must start
    // the transmitter itself.
    transmitterIdle_ = true;
    transmitInterruptOn_ = false;
  }
}

void SerialPort::Deactivate(bool restoreVector) {
  WriteModemControl(static_cast<uint8_t>(modemControl_ & ~kMcrOut2));
  interruptEnable_ = 0;
  Out(kInterruptEnable, 0);
  ReadLineAndModemStatus();
  ClearPendingReads();
  {
    pc::InterruptGuard noInterrupts(cpu());
    uint8_t mask = io().In(MaskPort());
    io().Out(MaskPort(), static_cast<uint8_t>(mask | MaskBit()));
  }
  // Given back only after the IRQ is masked, so that this port's interrupts do not reach the old
  // handler.
  if (restoreVector) cpu().SetVector(vector_, vectorAtOpen_);
}

void SerialPort::SaveState(UartState& state) {
  pc::InterruptGuard noInterrupts(cpu());
  state.masterMask = io().In(kMasterMask);
  state.interruptEnable = In(kInterruptEnable);
  state.modemControl = In(kModemControl);
  state.lineControl = In(kLineControl);
  Out(kLineControl, static_cast<uint8_t>(state.lineControl | kLcrDlab));
  state.divisorLow = In(kData);
  state.divisorHigh = In(kInterruptEnable);
  Out(kLineControl, state.lineControl);
  state.interruptId = uartClass_ == UartClass::k16550A ? In(kInterruptId) : 0;
  // Base 0x3F8 is in the table, so its vector is saved here; 0x3220 from the PS/2 set is not, and
  // ReleaseUart falls back on vectorAtOpen_.
  state.vectorKept = IsPortTableAddress(base());
  state.vector = state.vectorKept ? cpu().GetVector(vector_) : pc::InterruptHandler{};
}

void SerialPort::RestoreState(const UartState& state) {
  {
    pc::InterruptGuard noInterrupts(cpu());
    interruptEnable_ = state.interruptEnable;
    Out(kInterruptEnable, state.interruptEnable);
    WriteModemControl(state.modemControl);
    Out(kLineControl, static_cast<uint8_t>(state.lineControl | kLcrDlab));
    Out(kData, state.divisorLow);
    // With DLAB set this writes the divisor's high byte. The real interrupt enable value went in
    // above, before the switch.
    Out(kInterruptEnable, state.divisorHigh);
    Out(kLineControl, state.lineControl);
    lineControl_ = state.lineControl;
  }
  if (uartClass_ == UartClass::k16550A) {
    bool fifosWereOn = (state.interruptId & kIirFifosEnabled) == kIirFifosEnabled;
    Out(kFifoControl, 0x01);
    Out(kFifoControl, fifosWereOn ? 0x81 : 0x00);
  }
  if (state.vectorKept) cpu().SetVector(vector_, state.vector);
  {
    pc::InterruptGuard noInterrupts(cpu());
    // Written after any saved vector is back, since it may unmask the IRQ.
    io().Out(kMasterMask, state.masterMask);
  }
  uint16_t divisor = static_cast<uint16_t>(state.divisorLow | (state.divisorHigh << 8));
  if (divisor != 0) line_.speed = kBaseRate / divisor;
  ReadLineAndModemStatus();
  ClearPendingReads();
}

}  // namespace serial

namespace serial {

void SerialPort::ReleaseUart() {
  // False because the vector is set below on either path, by RestoreState or directly.
  Deactivate(false);
  if (options_ & kOptionRestoreOnClose) {
    RestoreState(savedAtOpen_);
    // The vector must not be left pointing at a port that is going away.
    if (!savedAtOpen_.vectorKept) cpu().SetVector(vector_, vectorAtOpen_);
  } else {
    cpu().SetVector(vector_, vectorAtOpen_);
    WriteModemControl(static_cast<uint8_t>(modemControl_ & ~kMcrOut2));
  }
  if (options_ & kOptionHangUpOnClose) WriteModemControl(0);
  ReadLineAndModemStatus();
  ClearPendingReads();
}

}  // namespace serial
