/*
 * Exercises an open serial port from the door's side: timed reads and sends, draining, error
 * codes, carrier and closing. A test builds a bench, opens the first port and has the scripted
 * caller send bytes, stop reading or change its lines. Idle passes run the simulated machine so
 * that those changes take effect. The status describes the latest operation, so it is read right
 * after the call it is about. Waits are counted in clock ticks, about 18.2 to the second.
 */
#include "term/serial/serial_port.h"

#include <gtest/gtest.h>

#include <string>

#include "serial_bench.h"

namespace serial {
namespace {

// Reported errors carry this offset in the status. Comparing with the sum tells them from a bare
// code, such as GetByte leaves on an empty ring.
constexpr uint16_t kReported = kReportOffset;

TEST(SerialPort, OpensWithTheDriverDefaultsAndTheDoorsFlowControl) {
  SerialBench bench;
  std::unique_ptr<SerialPort> port = bench.OpenAsDoor(0, 19200);
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(port->PortStatus(), kNoError);
  EXPECT_EQ(port->LineControl(), 0x03);   // 8 data bits, no parity, 1 stop bit
  EXPECT_EQ(port->ModemControl(), 0x0B);  // OUT2, RTS, DTR
  EXPECT_EQ(port->Options(), 0x0050);     // 0077h less what the door clears
  EXPECT_EQ(port->InputFree(), 2048);
  EXPECT_EQ(port->OutputFree(), 2078);
  EXPECT_EQ(bench.caller.settings().bitsPerSecond, 19200u);
  EXPECT_TRUE(port->CarrierDetect());
  // In these tests 0 means flow control is off, 1 on with nothing held, 2 output held by the
  // caller, and 3 input held back by the port.
  EXPECT_EQ(port->SoftwareFlowState(), 1);
  EXPECT_EQ(port->HardwareFlowState(), 1);
}

TEST(SerialPort, BytesTravelBothWays) {
  SerialBench bench;
  auto port = bench.OpenAsDoor();
  ASSERT_NE(port, nullptr);
  bench.caller.Send("hi");
  std::string got;
  for (int i = 0; i < 2; ++i) {
    std::optional<uint8_t> byte = port->ReadByteTimed(18);
    ASSERT_TRUE(byte.has_value());
    got += static_cast<char>(*byte);
  }
  EXPECT_EQ(got, "hi");
  std::string text(300, 'x');
  text += "\r\nend";
  port->SendStringTimed(text, 182);
  EXPECT_EQ(port->PortStatus(), kNoError);
  port->DrainOutput(1092);
  EXPECT_EQ(port->PortStatus(), kNoError);
  // The drain may end while the last bytes are still in the transmitter, so a few more passes
  // carry them to the caller.
  bench.Idle(5);
  EXPECT_EQ(bench.caller.received(), text);
}

TEST(SerialPort, TimedReadWaitsItsTicksOrTakesAWaitingByteAtOnce) {
  SerialBench bench;
  auto port = bench.OpenAsDoor();
  ASSERT_NE(port, nullptr);
  int hookCalls = 0;
  // Returning false lets the wait go on. The count shows that a full wait of 36 ticks asks the
  // hook at least 36 times.
  port->SetWaitHook([&] { return ++hookCalls, false; });

  uint32_t start = bench.Ticks();
  EXPECT_FALSE(port->ReadByteTimed(36).has_value());
  EXPECT_EQ(port->PortStatus(), kTimeOut + kReported);
  uint32_t waited = bench.Ticks() - start;
  EXPECT_GE(waited, 36u);
  EXPECT_LE(waited, 38u);
  EXPECT_GE(hookCalls, 36);

  bench.caller.Send("k");
  bench.Idle();
  start = bench.Ticks();
  hookCalls = 0;
  EXPECT_EQ(port->ReadByteTimed(36), uint8_t{'k'});
  EXPECT_EQ(port->PortStatus(), kNoError);
  EXPECT_EQ(bench.Ticks(), start);
  EXPECT_EQ(hookCalls, 0);
}

TEST(SerialPort, WaitHookEndsAWait) {
  SerialBench bench;
  auto port = bench.OpenAsDoor();
  ASSERT_NE(port, nullptr);
  int calls = 0;
  port->SetWaitHook([&] { return ++calls == 3; });
  uint32_t start = bench.Ticks();
  // 3276 ticks are three minutes, but the third hook call returns true and ends the wait in fewer
  // than five ticks.
  EXPECT_FALSE(port->ReadByteTimed(3276).has_value());
  EXPECT_EQ(port->PortStatus(), kWaitStopped + kReported);
  EXPECT_LT(bench.Ticks() - start, 5u);

  // The same for a send that waits for room.
  bench.caller.SetReading(false);
  while (port->TransmitReady()) port->PutByte('a');
  // The hook returns true only when the count is exactly 3. Without this reset the count would go
  // on past 3, and the send would wait its full 182 ticks and time out instead.
  calls = 0;
  port->SendByteTimed('b', 182);
  EXPECT_EQ(port->PortStatus(), kWaitStopped + kReported);
}

// Fills the output ring of a caller who reads nothing until `free` bytes are left.
void FillOutputUntilFree(SerialBench& bench, SerialPort& port, uint16_t free) {
  bench.caller.SetReading(false);
  bench.Idle();
  while (port.OutputFree() > free) port.PutByte('.');
  // The transmitter may take bytes out of the ring during this pass and so make room again. The
  // second loop fills that up, so that the free count really ends at `free`.
  bench.Idle();
  while (port.OutputFree() > free) port.PutByte('.');
}

TEST(SerialPort, AStringThatDoesNotFitIsNotSent) {
  SerialBench bench;
  auto port = bench.OpenAsDoor();
  ASSERT_NE(port, nullptr);
  FillOutputUntilFree(bench, *port, 50);
  ASSERT_EQ(port->OutputFree(), 50);
  std::string text(100, 'Z');

  // A timed send waits for room for the whole string. 100 bytes never fit in 50 while the caller
  // reads nothing, so after 182 ticks it gives up with nothing queued.
  port->SendStringTimed(text, 182);
  EXPECT_EQ(port->PortStatus(), kTimeOut + kReported);
  EXPECT_EQ(port->OutputFree(), 50);

  // The untimed call meets the same lack of room but reports it as an overflow, again without
  // queueing a part.
  port->PutString(text);
  EXPECT_EQ(port->PortStatus(), kBufferOverflow + kReported);
  EXPECT_EQ(port->OutputFree(), 50);

  // With 0004h the text goes in as far as it fits.
  port->SetOptions(kOptionWriteAnyway);
  port->SendStringTimed(text, 18);
  EXPECT_EQ(port->PortStatus(), kBufferOverflow + kReported);
  EXPECT_EQ(port->OutputFree(), 0);

  bench.caller.SetReading(true);
  port->DrainOutput(1092);
  bench.Idle(5);
  const std::string& received = bench.caller.received();
  EXPECT_EQ(received.find('Z'), received.size() - 50);  // the 50 that fitted, at the end
}

TEST(SerialPort, DrainHeldByCtsTimesOutWithTheBytesStillQueued) {
  SerialBench bench;
  auto port = bench.OpenAsDoor();
  ASSERT_NE(port, nullptr);
  bench.caller.SetCts(false);
  bench.Idle();
  port->SendStringTimed(std::string(100, 'q'), 182);
  ASSERT_EQ(port->PortStatus(), kNoError);
  EXPECT_EQ(port->HardwareFlowState(), 2);

  uint32_t start = bench.Ticks();
  // CTS comes back at tick 1300, after the first drain has given up at 1092 but well inside the
  // second one's limit. The timed-out drain must therefore keep all 100 bytes for the second to
  // deliver.
  bench.machine().AddSimulationStep([&] {
    if (bench.Ticks() - start == 1300) bench.caller.SetCts(true);  // 71 seconds
  });
  port->DrainOutput(1092);
  EXPECT_EQ(port->PortStatus(), kTimeOut + kReported);
  EXPECT_EQ(port->OutputUsed(), 100);
  EXPECT_EQ(bench.caller.received(), "");

  port->DrainOutput(1092);
  EXPECT_EQ(port->PortStatus(), kNoError);
  bench.Idle(3);
  EXPECT_EQ(bench.caller.received(), std::string(100, 'q'));
}

TEST(SerialPort, TheSecondControllerOptionCannotBeChanged) {
  SerialBench bench;
  auto port = bench.OpenAsDoor();
  ASSERT_NE(port, nullptr);
  uint16_t before = port->Options();
  port->ClearOptions(0x1000);
  EXPECT_EQ(port->Options(), before);
  port->SetOptions(0x1000);
  EXPECT_EQ(port->Options(), before);
  // A refused bit does not spoil the rest of the call: 0020h is still added to the options, and
  // 1000h is dropped.
  port->SetOptions(0x1020);
  EXPECT_EQ(port->Options(), before | 0x0020);
}

TEST(SerialPort, LineErrorsAreReportedWithTheByteStillDelivered) {
  // When parity and framing errors come with the same byte, the status names the parity error.
  struct Case {
    uint8_t errors;
    uint16_t status;
  } cases[] = {
      {pc::host::kOverrunError, kOverrunError + kReported},
      {pc::host::kParityError, kParityError + kReported},
      {pc::host::kFramingError, kFramingError + kReported},
      {pc::host::kParityError | pc::host::kFramingError, kParityError + kReported},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.errors});
    SerialBench bench;
    auto port = bench.OpenAsDoor();
    ASSERT_NE(port, nullptr);
    bench.caller.Send("e", c.errors);
    // This byte has no error. Both are sent before the first read, so the error must stay with 'e'
    // and not show up on 'f'.
    bench.caller.Send("f");
    bench.Idle(2);
    EXPECT_EQ(port->ReadByteTimed(18), uint8_t{'e'});
    EXPECT_EQ(port->PortStatus(), c.status);
    EXPECT_EQ(port->ReadByteTimed(18), uint8_t{'f'});
    EXPECT_EQ(port->PortStatus(), kNoError);
  }
}

TEST(SerialPort, InputOverflowIsReportedOnceAndTheRingKeepsItsBytes) {
  SerialBench bench;
  // The door's flow control would signal the caller at 1536 and 1843 bytes, before the ring is
  // full.
  auto port = OpenPort(bench.driver, 0, 38400);  // no flow control
  ASSERT_NE(port, nullptr);
  std::string sent;
  for (int i = 0; i < 2048 + 7; ++i) sent += static_cast<char>('a' + i % 26);
  bench.caller.Send(sent);
  bench.Idle(20);
  EXPECT_EQ(port->InputUsed(), 2048);
  // The 7 bytes beyond 2048 are lost from the end of what was sent. Had they overwritten the
  // oldest ones, the first byte read would be 'h'.
  EXPECT_EQ(port->GetByte(), 'a');
  EXPECT_EQ(port->PortStatus(), kBufferOverflow + kReported);
  EXPECT_EQ(port->GetByte(), 'b');
  EXPECT_EQ(port->PortStatus(), kNoError);
}

TEST(SerialPort, EmptyInputGivesFFWithTheUnreportedCode) {
  SerialBench bench;
  auto port = bench.OpenAsDoor();
  ASSERT_NE(port, nullptr);
  int reported = 0;
  // FFh can also be a real byte, so the status has to tell the two apart. The procedure gets the
  // code with the offset, while the status holds it without.
  port->SetErrorProcedure([&](uint16_t code) { reported = code; });
  EXPECT_EQ(port->GetByte(), 0xFF);
  EXPECT_EQ(port->PortStatus(), kInputEmpty);
  EXPECT_EQ(reported, kInputEmpty + kReported);
}

TEST(SerialPort, CarrierFollowsTheCaller) {
  SerialBench bench;
  auto port = bench.OpenAsDoor();
  ASSERT_NE(port, nullptr);
  EXPECT_TRUE(port->CarrierDetect());
  bench.caller.HangUp();
  bench.Idle();
  EXPECT_FALSE(port->CarrierDetect());
}

TEST(SerialPort, ClosingDropsDtrOnlyWhenAskedToHangUp) {
  for (bool hangUp : {false, true}) {
    SCOPED_TRACE(hangUp);
    SerialBench bench;
    auto port = bench.OpenAsDoor();
    ASSERT_NE(port, nullptr);
    port->SendStringTimed("bye", 182);
    if (hangUp) port->SetOptions(0x0020);
    // Ring and transmitter are both emptied before the close, so the check on \"bye\" does not
    // depend on what closing does with waiting output.
    port->DrainOutput(1092);
    while (!port->TransmitterEmpty()) bench.Idle();
    port->Close();
    bench.Idle(2);
    EXPECT_EQ(bench.caller.received(), "bye");
    EXPECT_EQ(bench.caller.dtr(), !hangUp);
    EXPECT_EQ(bench.caller.hungUpByDoor(), hangUp);
    EXPECT_EQ(bench.driver.OpenPortCount(), 0);
    // Left as the BBS had it: OUT2, RTS and DTR (or nothing after a hang-up).
    EXPECT_EQ(bench.machine().io().In(0x3FC), hangUp ? 0x00 : 0x0B);
  }
}

TEST(SerialPort, TransmitterEmptyWaitsForTheLastByte) {
  SerialBench bench;
  auto port = bench.OpenAsDoor();
  ASSERT_NE(port, nullptr);
  EXPECT_TRUE(port->TransmitterEmpty());
  bench.caller.SetReading(false);
  port->PutString("last");
  port->DrainOutput(18);
  EXPECT_FALSE(port->TransmitterEmpty());
  bench.caller.SetReading(true);
  bench.Idle(2);
  EXPECT_TRUE(port->TransmitterEmpty());
}

}  // namespace
}  // namespace serial
