// The port's slot operations the door itself does not call: reads by string
// and block, block writes, the flow switches and the modem lines.
#include <gtest/gtest.h>

#include <string>

#include "serial_bench.h"
#include "term/serial/serial_port.h"

namespace serial {
namespace {

// The offset is expected on short, missing or empty input, while the refused arguments below are
// checked against the bare code.
constexpr uint16_t kReported = kReportOffset;

std::string Text(const uint8_t* bytes, uint16_t length) {
  return std::string(reinterpret_cast<const char*>(bytes), length);
}

TEST(SlotOperations, StringsAndBlocksAreReadUpToATerminatorOrTheirLength) {
  SerialBench bench;
  auto port = bench.OpenAsDoor();
  ASSERT_NE(port, nullptr);
  bench.caller.Send("abc\rdefgh");
  bench.Idle(3);
  // \"abc\", the carriage return and \"defgh\" make 9 bytes, so 8 is the last valid peek position
  // and 9 is one past the end.
  ASSERT_EQ(port->InputUsed(), 9);
  EXPECT_EQ(port->PeekByte(0), 'a');
  EXPECT_EQ(port->PeekByte(8), 'h');
  EXPECT_EQ(port->PeekByte(9), 0xFF);
  EXPECT_EQ(port->PortStatus(), kInputEmpty + kReported);
  EXPECT_EQ(port->InputUsed(), 9);  // peeking takes nothing

  // A maximum of 0 sets no limit. The terminator leaves the ring with the string, so \"defgh\" is
  // what the next read finds.
  EXPECT_EQ(port->GetString(0, "\r"), "abc");  // the terminator is dropped
  EXPECT_EQ(port->PortStatus(), kNoError);
  // No terminator has arrived: the string is not whole, nothing is taken.
  EXPECT_EQ(port->GetString(0, "\r"), "");
  EXPECT_EQ(port->PortStatus(), kInputEmpty + kReported);
  EXPECT_EQ(port->GetString(2, "\r"), "de");  // the maximum makes it whole

  uint8_t buffer[8] = {};
  // Unlike GetString, a block read hands over what there is: 3 of the 8 bytes asked for, with a
  // status that says it is short.
  EXPECT_EQ(port->GetBlockDirect(buffer, 8, ""), 3);
  EXPECT_EQ(Text(buffer, 3), "fgh");
  EXPECT_EQ(port->PortStatus(), kBlockShort + kReported);
  EXPECT_EQ(port->GetBlock(nullptr, 8, ""), 0);
  EXPECT_EQ(port->PortStatus(), kInvalidArgument);
}

TEST(SlotOperations, BlocksGoOutWholeAndFlushOutputDropsWhatWaits) {
  SerialBench bench;
  auto port = bench.OpenAsDoor();
  ASSERT_NE(port, nullptr);
  const uint8_t abc[] = {'a', 'b', 'c'};
  port->PutBlock(abc, 3);
  port->PutBlockDirect(abc, 2);
  EXPECT_EQ(port->PortStatus(), kNoError);
  port->DrainOutput(182);
  bench.Idle(3);
  EXPECT_EQ(bench.caller.received(), "abcab");

  // Both calls must refuse a null pointer as well as a length of zero. The list deduces one
  // pointer type, so their signatures have to match.
  for (auto put : {&SerialPort::PutBlock, &SerialPort::PutBlockDirect}) {
    ((*port).*put)(nullptr, 3);
    EXPECT_EQ(port->PortStatus(), kInvalidArgument);
    ((*port).*put)(abc, 0);
    EXPECT_EQ(port->PortStatus(), kInvalidArgument);
  }

  // With CTS low the 9 bytes stay in the ring, which gives FlushOutput something to drop. Raising
  // CTS later shows that they are gone and not just delayed.
  bench.caller.SetCts(false);
  bench.Idle();
  port->PutString("held back");
  EXPECT_EQ(port->OutputUsed(), 9);
  port->FlushOutput();
  EXPECT_EQ(port->OutputUsed(), 0);
  bench.caller.SetCts(true);
  bench.Idle(3);
  EXPECT_EQ(bench.caller.received(), "abcab");
}

TEST(SlotOperations, FlowCharactersAndTheSwitchesThatEndFlowControl) {
  SerialBench bench;
  auto port = bench.OpenAsDoor();
  ASSERT_NE(port, nullptr);
  // The resume character comes first and the stop character second, so a '-' from the caller holds
  // the output.
  port->SetFlowChars('+', '-');
  bench.caller.Send("-");
  bench.Idle(2);
  EXPECT_EQ(port->SoftwareFlowState(), 2);
  port->PutString("one");
  bench.Idle(3);
  EXPECT_EQ(bench.caller.received(), "");
  // Lifts the hold without a '+' from the caller.
  port->ResumeSoftwareFlow();
  EXPECT_EQ(port->SoftwareFlowState(), 1);
  bench.Idle(3);
  EXPECT_EQ(bench.caller.received(), "one");

  bench.caller.Send("-");
  bench.Idle(2);
  port->PutString("two");
  port->DisableSoftwareFlow();  // also lets held output go
  EXPECT_EQ(port->SoftwareFlowState(), 0);
  bench.Idle(3);
  EXPECT_EQ(bench.caller.received(), "onetwo");
  EXPECT_EQ(port->InputUsed(), 0);  // the flow characters were never stored

  bench.caller.SetCts(false);
  bench.Idle();
  port->PutString("three");
  EXPECT_EQ(port->HardwareFlowState(), 2);
  // CTS is still low here. The text goes out because the port no longer heeds that line, not
  // because the caller released it.
  port->DisableHardwareFlow();
  EXPECT_EQ(port->HardwareFlowState(), 0);
  bench.Idle(3);
  EXPECT_EQ(bench.caller.received(), "onetwothree");
}

TEST(SlotOperations, ModemLinesAreSetAndReadBack) {
  SerialBench bench;
  auto port = bench.OpenAsDoor();
  ASSERT_NE(port, nullptr);
  // DTR comes first, then RTS. Of 0Bh only the RTS bit, 02h, is cleared; OUT2 has to stay set
  // because it gates the UART's interrupt on a PC.
  port->SetModemLines(true, false);
  EXPECT_EQ(port->ModemControl(), 0x09);
  EXPECT_TRUE(port->GetModemLines().dtr);
  EXPECT_FALSE(port->GetModemLines().rts);
  EXPECT_TRUE(bench.caller.dtr());
  EXPECT_FALSE(bench.caller.rts());
  port->SetModemLines(false, true);
  EXPECT_FALSE(port->GetModemLines().dtr);
  EXPECT_TRUE(port->GetModemLines().rts);
  EXPECT_FALSE(bench.caller.dtr());
}

}  // namespace
}  // namespace serial
