#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "term/serial/line_settings.h"
#include "term/serial/port_options.h"
#include "term/serial/port_status.h"
#include "term/serial/serial_driver.h"
#include "term/serial/uart_state.h"

namespace serial {

// The door's port: every operation forwards to the driver's PortRecord and
// leaves its result in PortStatus; nothing here throws for a port error. The
// timed operations call the wait hook on every pass of their wait and end
// early when it returns true.
class SerialPort {
 public:
  SerialPort(SerialDriver& driver, std::shared_ptr<PortRecord> record, uint8_t portIndex);
  ~SerialPort();  // Close
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Operations in slot order.
  // Closes the port (also done by the driver's exit procedure); after it the
  // object may only be destroyed.
  void Close();
  void SetLine(uint32_t speed, Parity parity, uint8_t dataBits, uint8_t stopBits);
  LineSettings GetLine(bool fromHardware);
  void SetModemLines(bool dtr, bool rts);
  ModemLines GetModemLines();
  uint8_t GetByte();             // FFh and PortStatus 2922 when nothing is waiting
  uint8_t PeekByte(uint16_t n);  // n = 0 is the next byte
  void PutByte(uint8_t byte);
  void StartTransmit();
  bool ByteReady();
  bool TransmitReady();
  void SendBreak();
  void Activate(bool installVector);
  void Deactivate(bool restoreVector);
  void SaveState(UartState& state);
  void RestoreState(const UartState& state);
  void ReportPortError(uint16_t code);
  // Terminators are matched as a set of bytes; maximum 0 means up to 255.
  std::string GetString(uint8_t maximum, std::string_view terminators);
  uint16_t GetBlock(uint8_t* buffer, uint16_t maximum, std::string_view terminators);
  uint16_t GetBlockDirect(uint8_t* buffer, uint16_t count, std::string_view terminators);
  void PutString(std::string_view text);
  void PutBlock(const uint8_t* buffer, uint16_t length);
  void PutBlockDirect(const uint8_t* buffer, uint16_t length);
  uint16_t InputUsed();
  uint16_t InputFree();
  uint16_t OutputUsed();
  uint16_t OutputFree();
  void FlushInput();
  void FlushOutput();
  void DrainOutput(uint32_t ticks);
  void EnableSoftwareFlow(uint16_t full, uint16_t resume);
  void DisableSoftwareFlow();
  uint8_t SoftwareFlowState();  // 0 off, 1 on, 2 output held, 3 input held, 4 both
  void ResumeSoftwareFlow();
  void SetFlowChars(uint8_t xon, uint8_t xoff);
  void EnableHardwareFlow(uint16_t full, uint16_t resume, uint8_t flowOptions);
  void DisableHardwareFlow();
  uint8_t HardwareFlowState();  // 0 off, 1 on, 2 output held, 3 input held, 4 both
  uint8_t ModemControl();
  uint8_t ModemStatus(uint8_t keepMask);
  uint8_t LineControl();
  uint8_t LineErrors();
  bool WaitHook();

  // What the door calls besides.
  void SetOptions(uint16_t bits);
  void ClearOptions(uint16_t bits);
  uint16_t Options() const;
  void SetWaitHook(std::function<bool()> hook);
  bool CarrierDetect();
  // No byte (nullopt) after a time-out or a stop by the wait hook.
  std::optional<uint8_t> ReadByteTimed(uint32_t ticks);
  void SendByteTimed(uint8_t byte, uint32_t ticks);
  void SendStringTimed(std::string_view text, uint32_t ticks);
  bool TransmitterEmpty();
  // Waits, at most `ticks`, until the transmitter has shifted out its last
  // byte; the wait hook may end it early. False when it did not.
  bool WaitTransmitterEmpty(uint32_t ticks);

  uint16_t PortStatus() const { return driver_.PortStatus(); }
  // Whether the last operation reported `code` (a base code, without kReportOffset).
  bool Reported(uint16_t code) const { return PortStatus() == code + kReportOffset; }
  uint8_t portIndex() const { return portIndex_; }
  PortRecord& record() { return *record_; }

 private:
  // Idles until the condition holds. False when the time ran out or the wait
  // hook stopped the wait, with kTimeOut or kWaitStopped reported.
  bool WaitUntil(const std::function<bool()>& condition, uint32_t ticks);
  uint16_t ReadInto(uint8_t* buffer, uint16_t maximum, std::string_view terminators,
                    bool lengthGiven);
  bool IsTerminator(uint8_t byte, std::string_view terminators) const;
  void ResetStatus() { driver_.SetPortStatus(kNoError); }
  // PutByte for each byte until an error, the run of them under one CLI.
  void PutEach(const uint8_t* bytes, size_t length);

  SerialDriver& driver_;
  std::shared_ptr<PortRecord> record_;
  uint8_t portIndex_;
};

// Opens port index (0 is COM1) at speed with the driver's defaults for the
// line, the buffer sizes and the options. Null, with PortStatus set, on failure.
std::unique_ptr<SerialPort> OpenPort(SerialDriver& driver, uint8_t portIndex, uint32_t speed);

}  // namespace serial
