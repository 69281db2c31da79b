/*
 * Builds the string, block and timed operations on the port's single-byte calls and its two rings.
 * Reads go through ReadInto, writes of several bytes through PutEach, and the timed calls poll a
 * condition in WaitUntil before they act. These operations clear PortStatus first, so an old error
 * cannot pass for a new one. A wait for bytes to move needs interrupts on, since the interrupt
 * handler works the rings.
 */
#include "term/serial/serial_port.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "format/countdown_timer.h"
#include "pc/fast_paths.h"
#include "pc/machine.h"

namespace serial {

std::unique_ptr<SerialPort> OpenPort(SerialDriver& driver, uint8_t portIndex, uint32_t speed) {
  return driver.OpenPortRecord(portIndex, kDefaultInputBufferSize, kDefaultOutputBufferSize, speed,
                               Parity::kNone, 8, 1, kDefaultOptions);
}

SerialPort::SerialPort(SerialDriver& driver, uint8_t portIndex)
    : driver_(driver),
      portIndex_(portIndex),
      bus_(driver.machine().io()),
      fastPaths_(!pc::generalPathsOnly) {}

SerialPort::~SerialPort() {
  Close();
}

void SerialPort::Close() {
  if (open_) driver_.ClosePortRecord(*this);
}

// The second-controller bit is masked out here and in ClearOptions, so callers can neither set nor
// clear it.
void SerialPort::SetOptions(uint16_t bits) {
  options_ |= static_cast<uint16_t>(bits & ~kOptionSecondController);
}

void SerialPort::ClearOptions(uint16_t bits) {
  options_ &= static_cast<uint16_t>(~(bits & ~kOptionSecondController));
}

bool SerialPort::IsTerminator(uint8_t byte, std::string_view terminators) const {
  bool ignoreCase = (options_ & kOptionIgnoreCase) != 0;
  for (char c : terminators) {
    uint8_t terminator = static_cast<uint8_t>(c);
    if (terminator == byte) return true;
    if (ignoreCase && std::toupper(terminator) == std::toupper(byte)) return true;
  }
  return false;
}

// Takes what has arrived, up to maximum bytes or a terminator. Returns the
// number of bytes stored; PortStatus tells how the read ended.
uint16_t SerialPort::ReadInto(uint8_t* buffer, uint16_t maximum, std::string_view terminators,
                              bool lengthGiven) {
  bool keepTerminator = (options_ & kOptionKeepTerminator) != 0;
  uint16_t stored = 0;
  while (stored < maximum) {
    if (!ByteReady()) {
      ReportPortError((lengthGiven ? kBlockShort : kStringShort) + kReportOffset);
      return stored;
    }
    uint8_t byte = GetByte();
    // A terminator leaves the ring even when it is not stored. One that follows exactly maximum
    // bytes stays there: with maximum 3 and abc then CR waiting, the loop ends after c and the
    // next read meets the CR.
    if (IsTerminator(byte, terminators)) {
      if (keepTerminator) buffer[stored++] = byte;
      return stored;
    }
    buffer[stored++] = byte;
  }
  if (!lengthGiven) ReportPortError(kStringTooLong + kReportOffset);
  return stored;
}

std::string SerialPort::GetString(uint8_t maximum, std::string_view terminators) {
  ResetStatus();
  if (maximum == 0 && terminators.empty()) {
    ReportPortError(kInvalidArgument);
    return {};
  }
  uint16_t limit = maximum ? maximum : 255;
  if ((options_ & kOptionTakeWhatArrived) == 0) {
    // Only a string that has arrived whole is taken.
    uint16_t waiting = input_.count();
    // A given maximum of 5 with 5 bytes waiting is whole without a scan; otherwise a terminator
    // must lie among the first limit bytes. Peek takes nothing out, so a refused string can be
    // asked for again later.
    bool whole = maximum != 0 && waiting >= limit;
    for (uint16_t i = 0; i < waiting && i < limit && !whole; ++i) {
      whole = IsTerminator(input_.Peek(i), terminators);
    }
    if (!whole) {
      ReportPortError(kInputEmpty + kReportOffset);
      return {};
    }
  }
  uint8_t buffer[256];
  uint16_t stored = ReadInto(buffer, limit, terminators, maximum != 0);
  // ReadInto reports a short read as a block whenever a length was given, so the code is changed
  // to the one for strings.
  if (maximum != 0 && driver_.PortStatus() == kBlockShort + kReportOffset) {
    ReportPortError(kStringShort + kReportOffset);
  }
  return std::string(reinterpret_cast<const char*>(buffer), stored);
}

uint16_t SerialPort::GetBlock(uint8_t* buffer, uint16_t maximum, std::string_view terminators) {
  ResetStatus();
  if (maximum == 0 || buffer == nullptr) {
    ReportPortError(kInvalidArgument);
    return 0;
  }
  return ReadInto(buffer, maximum, terminators, true);
}

uint16_t SerialPort::GetBlockDirect(uint8_t* buffer, uint16_t count, std::string_view terminators) {
  pc::InterruptGuard noInterrupts(driver_.machine().cpu());
  return GetBlock(buffer, count, terminators);
}

void SerialPort::PutString(std::string_view text) {
  ResetStatus();
  // All or nothing by default: with 10 bytes free, a 12-byte text is refused before its first byte
  // is queued.
  if ((options_ & kOptionWriteAnyway) == 0 && OutputFree() < text.size()) {
    ReportPortError(kBufferOverflow + kReportOffset);
    return;
  }
  PutEach(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Unlike PutString this makes no room check first, so a block that meets a full ring may be queued
// in part.
void SerialPort::PutBlock(const uint8_t* buffer, uint16_t length) {
  ResetStatus();
  if (length == 0 || buffer == nullptr) {
    ReportPortError(kInvalidArgument);
    return;
  }
  PutEach(buffer, length);
}

// Interrupts stay off while the bytes go into the ring, so the transmitter
// finds them queued and the handler sends them from one interrupt, not one
// interrupt per byte. A full ring lets interrupts in, as each PutByte's own
// STI would have, before the byte that may not fit is tried.
void SerialPort::PutEach(const uint8_t* bytes, size_t length) {
  size_t next = 0;
  while (next < length) {
    {
      pc::InterruptGuard noInterrupts(driver_.machine().cpu());
      next += PutWhileRoom(bytes + next, length - next);
    }
    if (next < length && !TransmitReady()) {
      PutByte(bytes[next]);  // still full: reported, and the text ends here
      return;
    }
  }
}

bool SerialPort::WaitUntil(const std::function<bool()>& condition, uint32_t ticks) {
  // Most calls find the byte or the room already there: no clock read for them.
  if (condition()) return true;
  pc::Machine& machine = driver_.machine();
  format::CountdownTimer countdown;
  // The cap at one day comes before the cast, so a huge tick count cannot turn into a negative
  // length.
  uint32_t length = std::min<uint32_t>(ticks, pc::kTicksPerDay);
  countdown.StartTicks(machine.clock().Ticks(), static_cast<int32_t>(length));
  // The condition is tested before the clock, so a byte that arrives on the last tick still counts
  // as success.
  while (!condition()) {
    if (countdown.Expired(machine.clock().Ticks())) {
      ReportPortError(kTimeOut + kReportOffset);
      return false;
    }
    if (WaitHook()) {
      ReportPortError(kWaitStopped + kReportOffset);
      return false;
    }
    machine.Idle();
  }
  return true;
}

// An empty ring is not yet an empty transmitter: the UART may still be shifting out the last byte,
// which WaitTransmitterEmpty covers.
void SerialPort::DrainOutput(uint32_t ticks) {
  ResetStatus();
  WaitUntil([this] { return OutputUsed() == 0; }, ticks);
}

bool SerialPort::CarrierDetect() {
  return (ModemStatus(0xFF) & 0x80) != 0;
}

std::optional<uint8_t> SerialPort::ReadByteTimed(uint32_t ticks) {
  ResetStatus();
  if (!WaitUntil([this] { return ByteReady(); }, ticks)) return std::nullopt;
  return GetByte();
}

void SerialPort::SendByteTimed(uint8_t byte, uint32_t ticks) {
  ResetStatus();
  if (WaitUntil([this] { return TransmitReady(); }, ticks)) PutByte(byte);
}

void SerialPort::SendStringTimed(std::string_view text, uint32_t ticks) {
  ResetStatus();
  // A text larger than the whole ring never finds enough room, so this wait runs until the time
  // limit or the hook ends it. With the write-anyway option PutString then clears that report and
  // queues what fits.
  bool roomMade = WaitUntil([this, &text] { return OutputFree() >= text.size(); }, ticks);
  if (!roomMade && (options_ & kOptionWriteAnyway) == 0) return;
  PutString(text);
}

bool SerialPort::WaitTransmitterEmpty(uint32_t ticks) {
  ResetStatus();
  return WaitUntil([this] { return TransmitterEmpty(); }, ticks);
}

}  // namespace serial
