#include "pc/uart.h"

#include <cassert>

#include "pc/fast_paths.h"
#include "pc/uart_registers.h"

namespace pc {

using namespace uart;

Uart::Uart(UartType type, std::unique_ptr<host::LineBinding> line, Wiring wiring)
    : type_(type),
      fastPaths_(!generalPathsOnly),
      line_(line ? std::move(line) : std::make_unique<host::NullLine>()),
      wiring_(std::move(wiring)),
      hostPaced_(wiring_.clock == nullptr || !wiring_.clock->IsVirtual()),
      transmitPacer_(wiring_.clock),
      receivePacer_(wiring_.clock),
      lineOutput_(line_->OutputStream()) {
  SampleModemInputs();
  modemDeltas_ = 0;
  quiet_ = QuietNow();
}

void Uart::ReplaceLine(std::unique_ptr<host::LineBinding> line) {
  line_ = line ? std::move(line) : std::make_unique<host::NullLine>();
  lineOutput_ = line_->OutputStream();
  appliedSettings_.reset();
  SampleModemInputs();
  UpdateIrq();
}

// A driver sending a text reads the IIR and the LSR for every byte. While the
// UART is quiet (below) THRE is the only cause it can show and the two
// transmitter bits are all the LSR holds, so those reads are answered from
// that alone; anything else takes the general way.
uint8_t Uart::ReadPort(uint16_t offset) {
  CheckFastPathState();
  if (quiet_ && offset == kInterruptId) return ReadQuietInterruptId();
  if (quiet_ && offset == kLineStatus) return TransmitterStatus();
  return ReadOtherPort(offset);
}

// Only a read that clears something (a received character, a THRE, line
// errors, modem deltas) can lower the interrupt output.
[[gnu::noinline]] uint8_t Uart::ReadOtherPort(uint16_t offset) {
  bool dlab = (lcr_ & kLcrDlab) != 0;
  switch (offset) {
    case kData: {
      if (dlab) return static_cast<uint8_t>(divisor_ & 0xFF);
      bool taken = !receive_.empty();
      uint8_t value = ReadData();
      if (taken) UpdateIrq();
      return value;
    }
    case kInterruptEnable:
      return dlab ? static_cast<uint8_t>(divisor_ >> 8) : ier_;
    case kInterruptId:
      return ReadInterruptId();
    case kLineControl:
      return lcr_;
    case kModemControl:
      return mcr_;
    case kLineStatus: {
      bool errors = lineErrors_ != 0;
      uint8_t value = ReadLineStatus();
      if (errors) UpdateIrq();
      return value;
    }
    case kModemStatus: {
      uint8_t value = ReadModemStatus();
      UpdateIrq();
      return value;
    }
    case kScratch:
      // The 8250B has no scratch register: the bus floats.
      return type_ == UartType::k8250B ? 0xFF : scratch_;
    default:
      return 0xFF;
  }
}

// The driver writes the THR for every byte it sends: it comes first.
void Uart::WritePort(uint16_t offset, uint8_t value) {
  CheckFastPathState();
  if (offset == kData && quiet_) {
    WriteQuietData(value);
    return;
  }
  WriteOtherPort(offset, value);
}

[[gnu::noinline]] void Uart::WriteOtherPort(uint16_t offset, uint8_t value) {
  bool dlab = (lcr_ & kLcrDlab) != 0;
  switch (offset) {
    case kData:
      if (!dlab) {
        WriteData(value);
        return;  // it sets the output itself
      }
      divisor_ = static_cast<uint16_t>((divisor_ & 0xFF00) | value);
      break;
    case kInterruptEnable:
      if (dlab) {
        divisor_ = static_cast<uint16_t>((divisor_ & 0x00FF) | (value << 8));
      } else {
        WriteInterruptEnable(value);
      }
      break;
    case kInterruptId:
      WriteFifoControl(value);
      break;
    case kLineControl:
      WriteLineControl(value);
      return;  // the frame and DLAB do not touch a cause
    case kModemControl:
      WriteModemControl(value);
      break;
    case kScratch:
      if (type_ != UartType::k8250B) scratch_ = value;
      return;
    default:
      return;  // LSR and MSR writes are factory test modes
  }
  UpdateIrq();
}

uint8_t Uart::ReadData() {
  if (receive_.empty()) return lastReceived_;
  lastReceived_ = receive_.front().value;
  receive_.pop_front();
  receiveTimeout_ = false;
  RevealHeadErrors();
  return lastReceived_;
}

// In FIFO mode a character's parity, framing and break bits show in the LSR
// only once it is the next to be read.
void Uart::RevealHeadErrors() {
  if (receive_.empty()) return;
  lineErrors_ |= receive_.front().errors;
  receive_.front().errors = 0;
}

inline uint8_t Uart::ReadInterruptId() {
  uint8_t cause = PendingCause();
  // Reading the IIR while THRE is the cause it shows is what clears THRE.
  if (cause == kIirTransmitEmpty) TakeTransmitEmpty();
  return static_cast<uint8_t>(cause | iirFifoBits_);
}

// Quiet, THRE is the only cause there can be: reading it takes it, and the
// output falls.
inline uint8_t Uart::ReadQuietInterruptId() {
  if (!transmitEmptyInterrupt_) return static_cast<uint8_t>(kIirNone | iirFifoBits_);
  transmitEmptyInterrupt_ = false;
  SetIrqOutput(false);
  return static_cast<uint8_t>(kIirTransmitEmpty | iirFifoBits_);
}

void Uart::TakeTransmitEmpty() {
  transmitEmptyInterrupt_ = false;
  UpdateIrq();
}

// The LSR's two transmitter bits; quiet, the whole LSR. The transmitter is
// empty only once the host has taken the last character too: a caller's
// line that cannot take more is a character still being shifted out.
inline uint8_t Uart::TransmitterStatus() const {
  if (!transmit_.empty()) return 0;
  bool hostHolds = !Loopback() && lineOutput_ != nullptr && lineOutput_->HasHeldOutput();
  bool sending = shiftRegister_ || hostHolds;
  return sending ? kLsrTransmitHoldingEmpty : kLsrTransmitHoldingEmpty | kLsrTransmitterEmpty;
}

uint8_t Uart::ReadLineStatus() {
  uint8_t value = lineErrors_;
  if (FifoMode() && ErrorInFifo()) value |= kLsrFifoError;
  lineErrors_ = 0;
  if (!receive_.empty()) value |= kLsrDataReady;
  return static_cast<uint8_t>(value | TransmitterStatus());
}

// A parity, framing or break error on any character in the receive FIFO.
bool Uart::ErrorInFifo() const {
  if (lineErrors_ & (kLsrParity | kLsrFraming | kLsrBreak)) return true;
  for (size_t n = 0; n < receive_.size(); ++n) {
    if (receive_[n].errors) return true;
  }
  return false;
}

uint8_t Uart::ReadModemStatus() {
  SampleModemInputs();
  uint8_t value = static_cast<uint8_t>(modemInputs_ | modemDeltas_);
  modemDeltas_ = 0;
  return value;
}

// A byte into an idle transmitter goes straight to the shift register, and
// on the host clock out to the line: the holding register is empty again at
// once, as a real chip's is a moment after the write.
[[gnu::noinline]] void Uart::WriteData(uint8_t value) {
  if (!transmit_.empty() || shiftRegister_ || Loopback()) {
    WriteDataToBusyTransmitter(value);
    return;
  }
  transmitEmptyInterrupt_ = true;
  // Paced by the machine's clock, or the host is full: the byte waits in the
  // shift register.
  if (!hostPaced_ || !line_->Transmit(value)) shiftRegister_ = value;
  // The holding register is empty again: an enabled THRE is a cause, and no
  // other cause changed.
  if (!fastPaths_) {
    UpdateIrq();
  } else if (ier_ & kIerTransmitEmpty) {
    SetIrqOutput(irqGate_);
  }
}

// Quiet (not looped back, THRE enabled), with an idle transmitter on the
// host's pace and room in the line's stream: the byte is on the line and the
// holding register empty again, so THRE is latched and, being enabled, is the
// cause the output rises for. Anything else is WriteData's.
inline void Uart::WriteQuietData(uint8_t value) {
  bool straightOut = transmit_.empty() && !shiftRegister_ && hostPaced_ && lineOutput_ != nullptr &&
                     lineOutput_->HasRoom();
  if (!straightOut) {
    WriteData(value);
    return;
  }
  transmitEmptyInterrupt_ = true;
  lineOutput_->Hold(value);
  SetIrqOutput(irqGate_);
}

void Uart::WriteDataToBusyTransmitter(uint8_t value) {
  if (transmit_.empty() && !shiftRegister_) {  // looped back
    transmitEmptyInterrupt_ = true;
    shiftRegister_ = value;
    if (hostPaced_) SendShiftRegister();
    UpdateIrq();  // the byte may have come in as received data
    return;
  }
  transmitEmptyInterrupt_ = false;
  if (transmit_.size() < TransmitCapacity()) {
    transmit_.push_back(value);
  } else if (!FifoMode()) {
    transmit_.back() = value;  // a full THR is overwritten; a full FIFO drops the byte
  }
  LoadShiftRegister();
  // On the host clock the host is the pace: the character leaves at once.
  if (hostPaced_) {
    while (shiftRegister_ && SendShiftRegister()) LoadShiftRegister();
  }
  UpdateIrq();
}

void Uart::WriteInterruptEnable(uint8_t value) {
  value &= 0x0F;
  bool transmitEnabled = (value & kIerTransmitEmpty) && !(ier_ & kIerTransmitEmpty);
  ier_ = value;
  // Enabling the THRE interrupt while the holding register is empty raises it.
  if (transmitEnabled && transmit_.empty()) transmitEmptyInterrupt_ = true;
}

void Uart::WriteFifoControl(uint8_t value) {
  if (type_ != UartType::k16550 && type_ != UartType::k16550A) return;
  bool enable = (value & kFcrEnable) != 0;
  bool changed = enable != fifoEnabled_;
  fifoEnabled_ = enable;
  iirFifoBits_ = 0;
  if (enable) iirFifoBits_ = type_ == UartType::k16550A ? kIirFifosEnabled : 0x80;
  if (type_ != UartType::k16550A) return;
  if (changed || (enable && (value & kFcrClearReceive))) {
    receive_.clear();
    receiveTimeout_ = false;
  }
  if (changed || (enable && (value & kFcrClearTransmit))) {
    if (!transmit_.empty()) transmitEmptyInterrupt_ = true;
    transmit_.clear();
  }
  static constexpr size_t kTriggers[] = {1, 4, 8, 14};
  if (enable) receiveTrigger_ = kTriggers[value >> 6];
}

void Uart::WriteLineControl(uint8_t value) {
  bool breakChanged = ((value ^ lcr_) & kLcrBreak) != 0;
  lcr_ = value;
  quiet_ = QuietNow();  // DLAB is part of it; no cause changed
  if (breakChanged && !Loopback()) line_->SetBreak((value & kLcrBreak) != 0);
  if (!(value & kLcrDlab)) ApplyLineSettings();
}

void Uart::WriteModemControl(uint8_t value) {
  mcr_ = value & 0x1F;
  irqGate_ = (mcr_ & (kMcrOut2 | kMcrLoop)) == kMcrOut2;
  // In loopback the host's lines keep what they had: the test stays inside the chip.
  if (!Loopback()) line_->SetOutputs((mcr_ & kMcrDtr) != 0, (mcr_ & kMcrRts) != 0);
  SampleModemInputs();
}

void Uart::ApplyLineSettings() {
  host::LineSettings settings = Settings();
  if (appliedSettings_ && *appliedSettings_ == settings) return;
  appliedSettings_ = settings;
  line_->SetLine(settings);
}

host::LineSettings Uart::Settings() const {
  host::LineSettings settings;
  settings.bitsPerSecond = kBaseRate / (divisor_ == 0 ? 65536u : divisor_);
  settings.dataBits = static_cast<uint8_t>(5 + (lcr_ & 0x03));
  settings.stopBits = (lcr_ & 0x04) ? 2 : 1;
  static constexpr char kParities[] = {'O', 'E', 'M', 'S'};
  settings.parity = (lcr_ & 0x08) ? kParities[(lcr_ >> 4) & 0x03] : 'N';
  return settings;
}

double Uart::CharactersPerSecond() const {
  host::LineSettings settings = Settings();
  int bits = 1 + settings.dataBits + (settings.parity == 'N' ? 0 : 1) + settings.stopBits;
  return static_cast<double>(settings.bitsPerSecond) / bits;
}

bool Uart::ReceivedDataInterrupt() const {
  return FifoMode() ? receive_.size() >= receiveTrigger_ : !receive_.empty();
}

// Looked at after every register access: the common case, nothing enabled
// that is pending, has to be quick.
inline uint8_t Uart::PendingCause() const {
  uint8_t enabled = ier_;
  if (enabled == 0) return kIirNone;
  if ((enabled & kIerLineStatus) && (lineErrors_ & kLsrErrors)) return kIirLineStatus;
  if ((enabled & kIerReceived) && !receive_.empty()) {
    if (ReceivedDataInterrupt()) return kIirReceived;
    if (receiveTimeout_) return kIirReceiveTimeout;
  }
  if ((enabled & kIerTransmitEmpty) && transmitEmptyInterrupt_) return kIirTransmitEmpty;
  if ((enabled & kIerModemStatus) && modemDeltas_) return kIirModemStatus;
  return kIirNone;
}

void Uart::Receive(const host::ReceivedByte& byte) {
  lineErrors_ |= byte.errors & kLsrOverrun;
  uint8_t characterErrors = byte.errors & (kLsrParity | kLsrFraming | kLsrBreak);
  if (receive_.size() >= ReceiveCapacity()) {
    // Overrun: the RBR is overwritten; a full FIFO loses the new character.
    lineErrors_ |= kLsrOverrun;
    if (FifoMode()) return;
    receive_.clear();
  }
  receive_.push_back({byte.value, characterErrors});
  if (receive_.size() == 1) RevealHeadErrors();
}

void Uart::LoadShiftRegister() {
  if (shiftRegister_ || transmit_.empty()) return;
  shiftRegister_ = transmit_.front();
  transmit_.pop_front();
  if (transmit_.empty()) transmitEmptyInterrupt_ = true;
}

bool Uart::SendShiftRegister() {
  if (!shiftRegister_) return false;
  if (Loopback()) {
    Receive({*shiftRegister_, 0});
  } else if (!line_->Transmit(*shiftRegister_)) {
    return false;  // the host cannot take it: the transmitter stays busy
  }
  shiftRegister_.reset();
  return true;
}

void Uart::PumpTransmitter() {
  transmitPacer_.Refill(CharactersPerSecond());
  while (transmitPacer_.CanMove()) {
    LoadShiftRegister();
    if (!SendShiftRegister()) {
      transmitPacer_.Rest();
      break;
    }
    transmitPacer_.Spend();
    LoadShiftRegister();
    UpdateIrq();
    InterruptPoint();  // the handler refills the holding register
  }
}

void Uart::PumpReceiver() {
  receivePacer_.Refill(CharactersPerSecond());
  bool lineIdle = false;
  while (receivePacer_.CanMove()) {
    InterruptPoint();  // the handler empties the FIFO before more comes in
    if (Loopback() || receive_.size() >= ReceiveCapacity()) {
      receivePacer_.Rest();
      break;
    }
    std::optional<host::ReceivedByte> byte = line_->Receive();
    if (!byte) {
      receivePacer_.Rest();
      lineIdle = true;
      break;
    }
    Receive(*byte);
    receivePacer_.Spend();
    UpdateIrq();
  }
  // The 16550A's character time-out: bytes below the trigger level and
  // nothing more coming.
  if (lineIdle && FifoMode() && !receive_.empty() && receive_.size() < receiveTrigger_) {
    receiveTimeout_ = true;
    UpdateIrq();
  }
}

void Uart::SampleModemInputs() {
  uint8_t inputs = 0;
  if (Loopback()) {
    inputs =
        static_cast<uint8_t>(((mcr_ & kMcrRts) ? kMsrCts : 0) | ((mcr_ & kMcrDtr) ? kMsrDsr : 0) |
                             ((mcr_ & kMcrOut1) ? kMsrRi : 0) | ((mcr_ & kMcrOut2) ? kMsrDcd : 0));
  } else {
    host::ModemInputs lines = line_->Inputs();
    inputs = static_cast<uint8_t>((lines.cts ? kMsrCts : 0) | (lines.dsr ? kMsrDsr : 0) |
                                  (lines.ri ? kMsrRi : 0) | (lines.dcd ? kMsrDcd : 0));
  }
  uint8_t changed = inputs ^ modemInputs_;
  modemDeltas_ |=
      static_cast<uint8_t>((changed >> 4) & (kMsrDeltaCts | kMsrDeltaDsr | kMsrDeltaDcd));
  if ((modemInputs_ & kMsrRi) && !(inputs & kMsrRi)) modemDeltas_ |= kMsrTrailingRi;
  modemInputs_ = inputs;
}

// Every change the registers or the line make to a cause ends here, before
// the output can rise and the handler run.
inline void Uart::UpdateIrq() {
  quiet_ = QuietNow();
  SetIrqOutput(irqGate_ && PendingCause() != kIirNone);
}

// Nothing received, no line error, no modem change, not looped back, DLAB
// clear and THRE enabled: what the UART is while the door sends a text.
bool Uart::IsQuiet() const {
  return lineErrors_ == 0 && receive_.empty() && modemDeltas_ == 0 && !Loopback() &&
         !(lcr_ & kLcrDlab) && (ier_ & kIerTransmitEmpty);
}

// What the quick ways rely on, at every register access of a debug build:
// the quiet mark is what the causes say it is, and the 8259 goes by the
// output as it is (a fall it has been told of late included).
void Uart::CheckFastPathState() const {
  assert(quiet_ == QuietNow());
  assert(!wiring_.irq.Wired() || wiring_.irq.High() == irqLevel_);
}

void Uart::InterruptPoint() {
  if (wiring_.interruptPoint) wiring_.interruptPoint();
}

void Uart::Service() {
  bool wasEmpty = (TransmitterStatus() & kLsrTransmitterEmpty) != 0;
  line_->Service();
  SampleModemInputs();
  UpdateIrq();
  InterruptPoint();
  PumpTransmitter();
  PumpReceiver();
  InterruptPoint();
  transmitterEmptied_ = !wasEmpty && (TransmitterStatus() & kLsrTransmitterEmpty) != 0;
}

void Uart::AddPollDescriptors(std::vector<pollfd>& fds) {
  bool wantInput = !Loopback() && receive_.size() < ReceiveCapacity();
  line_->AddPollDescriptors(fds, wantInput);
}

}  // namespace pc
