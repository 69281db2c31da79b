/*
 * Tests the driver down to the hardware: port addresses, interrupt vectors and masks, divisor,
 * flow control marks and UART classes. The tests act through the port or driver and then look at
 * the simulated registers, the vector table or what the caller saw. Bytes from the caller come in
 * by interrupt, so Idle passes are needed between sending and checking the ring. Several tests
 * compare the state before an open with that after a close or a failed open, as the driver must
 * give back what it took.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "pc/uart.h"
#include "serial_bench.h"
#include "term/serial/uart_class.h"

namespace serial {
namespace {

constexpr uint16_t kReported = kReportOffset;
// Register offsets are added to this base: 1 is the interrupt enable register, 3 line control, 4
// modem control and 5 line status.
constexpr uint16_t kCom1 = 0x3F8;

TEST(UartDriver, ComThreeUsesThePs2AddressesOnlyOnAPs2) {
  struct Case {
    const char* machineFile;
    uint16_t base;
    uint8_t irq;
    uint8_t vector;
  } cases[] = {{"", 0x3E8, 4, 0x0C}, {"[dos]\nps2 = yes\n", 0x3220, 3, 0x0B}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machineFile);
    SerialBench bench(pc::UartType::k16550A, 3, c.machineFile);
    // Driver indexes start at 0, so index 2 is the COM3 on which the bench put its caller. The
    // vector is 8 plus the IRQ: IRQ 4 gives 0Ch, IRQ 3 gives 0Bh.
    auto port = OpenPort(bench.driver, 2, 2400);
    ASSERT_NE(port, nullptr) << bench.driver.PortStatus();
    EXPECT_EQ(port->base(), c.base);
    EXPECT_EQ(port->irq(), c.irq);
    EXPECT_TRUE(bench.machine().cpu().GetVector(c.vector));
    // Bytes arrive through that IRQ.
    bench.caller.Send("3");
    EXPECT_EQ(port->ReadByteTimed(18), uint8_t{'3'});
    port->Close();
    EXPECT_FALSE(bench.machine().cpu().GetVector(c.vector));
  }
}

TEST(UartDriver, SetLineProgramsTheDivisorOrRefusesTheSpeed) {
  // The divisor is 115200 / speed, cut to a whole number: 110 gives 1047, and the far end then
  // sees 115200 / 1047, again 110. Speeds of 50 and 115201 are refused and the line stays at 9600.
  // A speed of 0 is no error: it keeps the present speed, while parity, data bits and stop bits
  // still change.
  struct Case {
    uint32_t speed;
    uint16_t status;
    uint32_t lineSpeed;  // as the far end sees it afterwards
  } cases[] = {
      {38400, kNoError, 38400}, {115200, kNoError, 115200},  {110, kNoError, 115200 / 1047},
      {50, kSpeedRange, 9600},  {115201, kSpeedRange, 9600}, {0, kNoError, 9600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    SerialBench bench;
    auto port = OpenPort(bench.driver, 0, 9600);
    ASSERT_NE(port, nullptr);
    port->SetLine(c.speed, Parity::kEven, 7, 2);
    EXPECT_EQ(port->PortStatus(), c.status);
    EXPECT_EQ(bench.caller.settings().bitsPerSecond, c.lineSpeed);
    EXPECT_EQ(port->GetLine(true).speed, c.lineSpeed);
    if (c.status == kNoError) {
      // Even parity, 7 data bits and 2 stop bits, which together give 1Eh.
      EXPECT_EQ(port->LineControl(), 0x18 | 0x02 | 0x04);
      EXPECT_EQ(bench.caller.settings().parity, 'E');
    }
  }
  SerialBench bench;
  auto port = OpenPort(bench.driver, 0, 38400);
  ASSERT_NE(port, nullptr);
  pc::IoBus& io = bench.machine().io();
  // Bit 7 of line control puts the divisor in place of the first two registers. 115200 / 38400 is
  // 3, so the low byte is 3 and the high byte 0. The bit is cleared afterwards to bring the data
  // register back.
  io.Out(kCom1 + 3, 0x83);
  EXPECT_EQ(io.In(kCom1), 3);
  EXPECT_EQ(io.In(kCom1 + 1), 0);
  io.Out(kCom1 + 3, 0x03);
}

TEST(UartDriver, OpenFailuresLeaveNothingBehind) {
  struct Case {
    uint8_t index;
    uint32_t inputSize;
    uint32_t speed;
    uint16_t status;
  } cases[] = {
      {1, 2048, 2400, kNoUart},        // no UART on COM2
      {0, 9, 2400, kBufferSizeRange},  // input ring too small
      {0, 65522, 2400, kBufferSizeRange},
      {0, 2048, 50, kSpeedRange},
      {8, 2048, 2400, kInvalidArgument},  // no COM9
      {255, 2048, 2400, kInvalidArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.index} << " " << c.inputSize << " " << c.speed);
    SerialBench bench;
    // Vector 0Ch and bit 4 of the mask at port 21h both belong to IRQ 4. A failed open must leave
    // them as they were.
    pc::InterruptHandler before = bench.machine().cpu().GetVector(0x0C);
    uint8_t maskBefore = bench.machine().io().In(0x21);
    auto port = bench.driver.OpenPortRecord(c.index, c.inputSize, 2078, c.speed, Parity::kNone, 8,
                                            1, kDefaultOptions);
    EXPECT_EQ(port, nullptr);
    EXPECT_EQ(bench.driver.PortStatus(), c.status);
    EXPECT_EQ(bench.driver.OpenPortCount(), 0);
    EXPECT_EQ(static_cast<bool>(bench.machine().cpu().GetVector(0x0C)), static_cast<bool>(before));
    EXPECT_EQ(bench.machine().io().In(0x21) & 0x10, maskBefore & 0x10);
  }
}

TEST(UartDriver, FourInterruptEntriesAtMost) {
  SerialBench bench;
  // The callers are held by pointer so that they stay in place when the vector grows.
  std::vector<std::unique_ptr<sim::ScriptedCaller>> callers;
  for (int com = 2; com <= 4; ++com) {
    callers.push_back(std::make_unique<sim::ScriptedCaller>(bench.machine(), com));
  }
  std::vector<std::unique_ptr<SerialPort>> ports;
  for (uint8_t index = 0; index < 4; ++index) {
    ports.push_back(OpenPort(bench.driver, index, 2400));
    ASSERT_NE(ports.back(), nullptr);
  }
  ports[0]->Close();
  // The returned port is a temporary that ends with this statement, which frees the entry for the
  // next open.
  EXPECT_NE(OpenPort(bench.driver, 0, 2400), nullptr);  // its entry is free again
  std::vector<std::unique_ptr<SerialPort>> more;
  more.push_back(OpenPort(bench.driver, 0, 2400));
  // Ports 1 to 3 and the one just opened fill the four entries, so this open fails for want of an
  // entry, even though COM1 has a UART.
  more.push_back(OpenPort(bench.driver, 0, 2400));
  EXPECT_EQ(more.back(), nullptr);
  EXPECT_EQ(bench.driver.PortStatus(), kNoFreeSlot);
}

TEST(UartDriver, XoffWithOrWithoutBitSevenHoldsOutputAndIsNotStored) {
  // 93h is 13h with bit 7 set, as a caller using 7 data bits and parity may send it.
  for (char xoff : {'\x13', '\x93'}) {
    SCOPED_TRACE(int{static_cast<uint8_t>(xoff)});
    SerialBench bench;
    auto port = bench.OpenAsDoor();
    ASSERT_NE(port, nullptr);
    bench.caller.Send(std::string(1, xoff));
    bench.Idle(2);
    EXPECT_EQ(port->InputUsed(), 0);
    EXPECT_EQ(port->SoftwareFlowState(), 2);
    port->SendStringTimed("held", 182);
    bench.Idle(5);
    EXPECT_EQ(bench.caller.received(), "");
    EXPECT_EQ(port->OutputUsed(), 4);

    bench.caller.Send("\x91");  // XON, bit 7 set as well
    bench.Idle(3);
    EXPECT_EQ(bench.caller.received(), "held");
    EXPECT_EQ(port->SoftwareFlowState(), 1);
    EXPECT_EQ(port->InputUsed(), 0);
  }
}

TEST(UartDriver, XoffGoesOutWhenTheInputFillsAndXonWhenItEmpties) {
  SerialBench bench;
  auto port = bench.OpenAsDoor();
  ASSERT_NE(port, nullptr);
  // One byte below the mark of 1536 that the door sets. The next byte reaches it and brings out
  // the XOFF.
  bench.caller.Send(std::string(1535, 'i'));
  bench.Idle(10);
  EXPECT_EQ(bench.caller.received(), "");
  bench.caller.Send("i");
  bench.Idle(2);
  EXPECT_EQ(bench.caller.received(), "\x13");
  EXPECT_EQ(port->SoftwareFlowState(), 3);
  while (port->InputUsed() > 512) port->GetByte();
  // Exactly 512 bytes left is not low enough. The read that leaves 511 sends the XON.
  EXPECT_EQ(bench.caller.received(), "\x13");
  port->GetByte();
  bench.Idle();
  EXPECT_EQ(bench.caller.received(), "\x13\x11");
  EXPECT_EQ(port->SoftwareFlowState(), 1);
}

TEST(UartDriver, RtsDropsAtTheFullMarkAndRisesBelowTheResumeMark) {
  SerialBench bench;
  auto port = bench.OpenAsDoor();
  ASSERT_NE(port, nullptr);
  // The XOFF mark at 1536 has been passed by now, but the scripted caller sends on regardless, so
  // the ring can reach the RTS mark at 1843.
  bench.caller.Send(std::string(1842, 'r'));
  bench.Idle(20);
  ASSERT_EQ(port->InputUsed(), 1842);
  EXPECT_TRUE(bench.caller.rts());
  bench.caller.Send("r");
  bench.Idle(2);
  EXPECT_EQ(port->InputUsed(), 1843);
  EXPECT_FALSE(bench.caller.rts());
  EXPECT_EQ(port->HardwareFlowState(), 3);

  while (port->InputUsed() > 205) port->GetByte();
  // At 205 RTS stays low; the read that leaves 204 raises it at once, with no idle pass in
  // between.
  EXPECT_FALSE(bench.caller.rts());
  port->GetByte();
  EXPECT_TRUE(bench.caller.rts());
  EXPECT_EQ(port->HardwareFlowState(), 1);
}

// Stands in front of the UART and notes every write to its IER.
class IerSpy : public pc::IoDevice {
 public:
  // Keeps a reference only, so the UART has to outlive the spy.
  explicit IerSpy(pc::IoDevice& uart) : uart_(uart) {}
  uint8_t ReadPort(uint16_t offset) override { return uart_.ReadPort(offset); }
  void WritePort(uint16_t offset, uint8_t value) override {
    if (offset == 1) writes.push_back(value);
    // The write still reaches the UART, so reception goes on as it would without the spy.
    uart_.WritePort(offset, value);
  }
  std::vector<uint8_t> writes;

 private:
  pc::IoDevice& uart_;
};

TEST(UartDriver, OnlyAnEightTwoFiftyBGoesWithoutTheIerRewrite) {
  struct Case {
    pc::UartType type;
    UartClass uartClass;
    bool rewrite;
  } cases[] = {
      {pc::UartType::k8250B, UartClass::k8250B, false},
      {pc::UartType::k16450, UartClass::k8250A16450, true},
      {pc::UartType::k16550, UartClass::k16550, true},
      {pc::UartType::k16550A, UartClass::k16550A, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(UartClassName(c.uartClass));
    SerialBench bench(c.type);
    EXPECT_EQ(ClassifyUart(bench.machine().io(), kCom1, true), c.uartClass);
    auto port = bench.OpenAsDoor();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->uartClass(), c.uartClass);
    IerSpy spy(*bench.machine().uart(1));
    // Attached after the port is open, so the list holds just the writes made while a byte comes
    // in. A zero among them is the sign of the rewrite. The bus is given a pointer to a local,
    // hence the detach before the loop body ends.
    bench.machine().io().Attach(kCom1, 8, &spy);
    bench.caller.Send("x");
    bench.Idle(2);
    bench.machine().io().Detach(&spy);
    EXPECT_EQ(port->ReadByteTimed(18), uint8_t{'x'});
    bool zeroWritten = std::find(spy.writes.begin(), spy.writes.end(), 0) != spy.writes.end();
    EXPECT_EQ(zeroWritten, c.rewrite);
  }
  SerialBench empty;
  EXPECT_EQ(ClassifyUart(empty.machine().io(), 0x2F8, true), UartClass::kNoUart);
}

TEST(UartDriver, ReleasedAroundTheTransferAndTakenBackAsItWas) {
  SerialBench bench;
  auto port = bench.OpenAsDoor(0, 19200);
  ASSERT_NE(port, nullptr);
  pc::Cpu& cpu = bench.machine().cpu();
  pc::IoBus& io = bench.machine().io();
  UartState saved;
  port->SaveState(saved);
  // The state is saved before the port lets go of the hardware and restored before it is activated
  // again.
  port->Deactivate(true);
  EXPECT_FALSE(cpu.GetVector(0x0C));      // the vector found at open
  EXPECT_EQ(io.In(0x21) & 0x10, 0x10);    // IRQ 4 masked
  EXPECT_EQ(io.In(kCom1 + 4) & 0x08, 0);  // OUT2 off
  bench.caller.Send("during");
  bench.Idle(5);
  EXPECT_EQ(port->InputUsed(), 0);

  // The transfer program reads what it is sent; the line is left at 19200.
  while (bench.caller.pendingInput() > 0 || (io.In(kCom1 + 5) & 0x01)) {
    // Reading the data register takes the byte out of the UART. The loop runs until the caller has
    // nothing pending and no byte is ready, or leftovers of \"during\" would turn up before
    // \"after\".
    io.In(kCom1);
    bench.Idle();
  }
  port->RestoreState(saved);
  port->Activate(true);
  EXPECT_TRUE(cpu.GetVector(0x0C));
  EXPECT_EQ(io.In(0x21) & 0x10, 0);
  EXPECT_EQ(bench.caller.settings().bitsPerSecond, 19200u);
  bench.caller.Send("after");
  std::string got;
  while (auto byte = port->ReadByteTimed(18)) got += static_cast<char>(*byte);
  EXPECT_EQ(got, "after");
  port->SendStringTimed("ok", 182);
  port->DrainOutput(100);
  bench.Idle(2);
  EXPECT_EQ(bench.caller.received(), "ok");
}

TEST(UartDriver, TheExitProcedureClosesEveryOpenPort) {
  SerialBench bench;
  auto port = bench.OpenAsDoor();
  ASSERT_NE(port, nullptr);
  port->SetOptions(kOptionHangUpOnClose);
  // The port is not closed by hand here: the exit procedures must find it, drop DTR as its option
  // asks and remove the vector.
  bench.machine().exitProcedures().RunAll();
  EXPECT_EQ(bench.driver.OpenPortCount(), 0);
  EXPECT_FALSE(bench.machine().cpu().GetVector(0x0C));
  EXPECT_FALSE(bench.caller.dtr());
  port.reset();  // closing again does nothing
  EXPECT_EQ(bench.driver.OpenPortCount(), 0);
}

TEST(UartDriver, ModemStatusKeepsChangeBitsUntilMaskedOut) {
  SerialBench bench;
  auto port = bench.OpenAsDoor();
  ASSERT_NE(port, nullptr);
  bench.caller.SetCts(false);
  bench.Idle();
  // The mask says which bits are kept for later, not which are returned. The delta bit is still in
  // this result, but F0h clears the low four bits for the next call.
  uint8_t status = port->ModemStatus(0xF0);
  EXPECT_EQ(status & 0x01, 0x01);  // delta CTS
  EXPECT_EQ(status & 0x10, 0x00);
  EXPECT_EQ(port->ModemStatus(0xFF) & 0x0F, 0);
}

}  // namespace
}  // namespace serial
