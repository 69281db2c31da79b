/*
 * Checks a simulated UART of the 8250 family through its ports, with a scripted caller on the far
 * side of the line. Bytes written to THR end up in the caller's received text; what the caller
 * sends or does to the modem lines reaches the registers when the machine idles, and interrupt
 * causes go from the IIR through OUT2 to IRQ 4 of the PIC. Register reads have side effects, as on
 * the chip: an IIR read can take THRE, an LSR read clears the errors and an MSR read clears the
 * deltas. The order of the reads is therefore part of each test.
 */
#include "pc/uart.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "pc/uart_registers.h"
#include "scripted_caller.h"
#include "sim_machine.h"

namespace pc {
namespace {

using namespace uart;

// COM1 on the simulated machine with a scripted caller behind it; the tests
// program the UART through the port space, as the door's driver does.
class UartTest : public ::testing::Test {
 protected:
  // The caller pointer is null until this runs. A test that uses the fixture's caller calls Make
  // first, since the chip model is chosen here.
  void Make(UartType type) {
    caller = std::make_unique<sim::ScriptedCaller>(sim.machine(), 1, type);
  }
  // reg is an offset from COM1's base, so the data register is 0x3F8 and the scratch register, at
  // offset 7, is 0x3FF.
  uint8_t In(uint16_t reg) { return sim.machine().io().In(0x3F8 + reg); }
  void Out(uint16_t reg, uint8_t value) { sim.machine().io().Out(0x3F8 + reg, value); }
  // Idle gives the machine a turn, in which queued input and changed modem lines reach the UART;
  // without it a Send would not yet be visible.
  void Pass(int passes = 1) {
    for (int i = 0; i < passes; ++i) sim.machine().Idle();
  }
  Uart& uart() { return *sim.machine().uart(1); }

  sim::SimMachine sim;
  std::unique_ptr<sim::ScriptedCaller> caller;
};

TEST_F(UartTest, DivisorLatchSharesTheDataAndIerOffsetsUnderDlab) {
  Make(UartType::k16550A);
  Out(kInterruptEnable, 0x05);
  Out(kLineControl, kLcrDlab);
  Out(kData, 0x0C);
  Out(kInterruptEnable, 0x00);
  EXPECT_EQ(In(kData), 0x0C);
  EXPECT_EQ(In(kInterruptEnable), 0x00) << "DLM";
  Out(kLineControl, 0x1F);  // 8 bits, 2 stop, even parity
  EXPECT_EQ(In(kInterruptEnable), 0x05) << "IER untouched by the divisor writes";
  // The divisor is DLM:DLL = 0x000C = 12, and 115200 / 12 = 9600.
  host::LineSettings settings = caller->settings();
  EXPECT_EQ(settings.bitsPerSecond, 9600u);
  EXPECT_EQ(settings.dataBits, 8);
  EXPECT_EQ(settings.parity, 'E');
  EXPECT_EQ(settings.stopBits, 2);

  // In the LCR bits 0-1 give 5 to 8 data bits, bit 3 turns parity on, bit 4 picks even and bit 5
  // makes the parity bit fixed. 0x2B has bits 3 and 5, so mark; 0x38 has 3, 4 and 5, so space.
  struct Case {
    uint8_t lcr;
    uint8_t dataBits;
    char parity;
    uint8_t stopBits;
  } cases[] = {{0x03, 8, 'N', 1}, {0x0A, 7, 'O', 1}, {0x2B, 8, 'M', 1}, {0x38, 5, 'S', 1}};
  for (const Case& c : cases) {
    Out(kLineControl, c.lcr);
    EXPECT_EQ(caller->settings().dataBits, c.dataBits) << int(c.lcr);
    EXPECT_EQ(caller->settings().parity, c.parity) << int(c.lcr);
    EXPECT_EQ(caller->settings().stopBits, c.stopBits) << int(c.lcr);
  }
}

TEST_F(UartTest, EachModelAnswersTheScratchAndFifoProbesLikeItsChip) {
  // The two probes together tell the four models apart: the 8250B does not keep the scratch value,
  // the 16450 keeps it but shows no FIFO bits, and the 16550 and 16550A differ in bit 6 of the
  // IIR.
  struct Case {
    UartType type;
    uint8_t scratchReadBack;
    uint8_t iirFifoBits;  // after FCR C1h
  } cases[] = {{UartType::k8250B, 0xFF, 0x00},
               {UartType::k16450, 0xF0, 0x00},
               {UartType::k16550, 0xF0, 0x80},
               {UartType::k16550A, 0xF0, 0xC0}};
  for (const Case& c : cases) {
    sim::SimMachine machine;
    sim::ScriptedCaller line(machine.machine(), 1, c.type);
    IoBus& io = machine.machine().io();
    io.Out(0x3FF, 0xF0);
    EXPECT_EQ(io.In(0x3FF), c.scratchReadBack) << int(c.type);
    // A write at this offset goes to the FCR and a read returns the IIR, so the value read back is
    // not the one written.
    io.Out(0x3FA, 0xC1);
    EXPECT_EQ(io.In(0x3FA) & 0xC0, c.iirFifoBits) << int(c.type);
    EXPECT_EQ(io.In(0x3FA) & 0x31, 0x01) << "no cause, bits 4-5 clear";
  }
}

TEST_F(UartTest, IirReportsCausesByPriorityAndEachClearsTheChipsWay) {
  Make(UartType::k16450);
  // The error, the byte and the CTS change are all waiting before the IER is opened, and opening
  // it with THR empty adds THRE. The first IIR read thus has four causes to choose from.
  caller->Send("P", host::kParityError);
  Pass();
  caller->SetCts(false);
  Pass();
  Out(kInterruptEnable, 0x0F);
  EXPECT_EQ(In(kInterruptId), kIirLineStatus);
  // Reading the LSR clears the error cause but leaves the byte, so received data comes next and
  // lasts until the data register is read.
  EXPECT_EQ(In(kLineStatus) & (kLsrDataReady | kLsrParity), kLsrDataReady | kLsrParity);
  EXPECT_EQ(In(kInterruptId), kIirReceived);
  EXPECT_EQ(In(kData), 'P');
  EXPECT_EQ(In(kInterruptId), kIirTransmitEmpty);
  EXPECT_EQ(In(kInterruptId), kIirModemStatus) << "reading the IIR cleared THRE";
  EXPECT_EQ(In(kModemStatus) & (kMsrDeltaCts | kMsrCts), kMsrDeltaCts);
  EXPECT_EQ(In(kInterruptId), kIirNone);
}

TEST_F(UartTest, ThreIsRaisedByEnablingItAndByTheHoldingRegisterEmptying) {
  Make(UartType::k16450);
  Out(kInterruptEnable, kIerTransmitEmpty);
  EXPECT_EQ(In(kInterruptId), kIirTransmitEmpty) << "enabled while empty";
  EXPECT_EQ(In(kInterruptId), kIirNone);
  Out(kInterruptEnable, kIerTransmitEmpty);
  EXPECT_EQ(In(kInterruptId), kIirNone) << "rewriting an enabled bit raises nothing";

  Out(kData, 'a');  // straight into the shift register: THR empty again
  EXPECT_EQ(In(kInterruptId), kIirTransmitEmpty);
  Out(kData, 'b');  // waits in THR behind 'a'
  EXPECT_EQ(In(kLineStatus) & (kLsrTransmitHoldingEmpty | kLsrTransmitterEmpty), 0);
  EXPECT_EQ(In(kInterruptId), kIirNone) << "a full THR raises nothing";
  Pass();
  EXPECT_EQ(caller->received(), "ab");
  EXPECT_EQ(In(kLineStatus) & 0x60, 0x60);
  EXPECT_EQ(In(kInterruptId), kIirTransmitEmpty);
  Out(kData, 'c');
  Out(kData, 'd');
  // Taking the enable bit from 0 to 1 raises THRE when THR is empty, as at the start of the test.
  // Here 'c' is in the shift register and 'd' still fills THR, as no Pass has run.
  Out(kInterruptEnable, 0);
  Out(kInterruptEnable, kIerTransmitEmpty);
  EXPECT_EQ(In(kInterruptId), kIirNone) << "writing THR cleared it, and THR is full";
}

TEST_F(UartTest, ReceiveFifoRaisesReceivedDataAtItsTriggerLevelAndTimesOutBelowIt) {
  // Bits 6-7 of the FCR choose the trigger level and bit 0 turns the FIFO on, so 0xC1 means 14
  // characters.
  struct Case {
    uint8_t fcr;
    size_t trigger;
  } cases[] = {{0x01, 1}, {0x41, 4}, {0x81, 8}, {0xC1, 14}};
  for (const Case& c : cases) {
    sim::SimMachine machine;
    sim::ScriptedCaller line(machine.machine(), 1, UartType::k16550A);
    IoBus& io = machine.machine().io();
    io.Out(0x3FA, c.fcr);
    io.Out(0x3F9, kIerReceived);
    // A level of 1 has nothing below it: no character would be sent, and an empty FIFO cannot time
    // out.
    if (c.trigger > 1) {
      line.Send(std::string(c.trigger - 1, 'x'));
      machine.machine().Idle();
      EXPECT_EQ(io.In(0x3FA), 0xC0 | kIirReceiveTimeout) << c.trigger;
    }
    // One more character reaches the level, for example 13 + 1 = 14, and the cause changes from
    // time-out to received data.
    line.Send("y");
    machine.machine().Idle();
    EXPECT_EQ(io.In(0x3FA), 0xC0 | kIirReceived) << c.trigger;
    // Reads as many characters as the level, which empties the FIFO. The IIR then has just the
    // FIFO bits and the "no cause" bit: 0xC0 | 0x01.
    for (size_t i = 0; i < c.trigger; ++i) io.In(0x3F8);
    EXPECT_EQ(io.In(0x3FA), 0xC1) << c.trigger;
  }
}

TEST_F(UartTest, TakesOnlyWhatFitsSoNothingIsLost) {
  // room is how many characters the chip accepts before the door reads any. The 16550 takes one
  // even with its FIFO switched on; the 16550A takes 16.
  struct Case {
    UartType type;
    uint8_t fcr;
    size_t room;
  } cases[] = {
      {UartType::k16450, 0x00, 1}, {UartType::k16550, 0xC1, 1}, {UartType::k16550A, 0xC1, 16}};
  for (const Case& c : cases) {
    sim::SimMachine machine;
    sim::ScriptedCaller line(machine.machine(), 1, c.type);
    IoBus& io = machine.machine().io();
    io.Out(0x3FA, c.fcr);
    std::string sent;
    for (int i = 0; i < 40; ++i) sent += static_cast<char>('A' + i % 26);
    line.Send(sent);
    machine.machine().Idle();
    // The rest stays queued with the caller: 40 - 16 = 24 for the 16550A, 39 for the others.
    EXPECT_EQ(line.pendingInput(), sent.size() - c.room) << int(c.type);
    std::string got;
    // Each Idle after a drain lets the next characters in. The loop ends only when all 40 have
    // come back, and comparing with the sent text then proves their order.
    while (got.size() < sent.size()) {
      while (io.In(0x3FD) & kLsrDataReady) got += static_cast<char>(io.In(0x3F8));
      machine.machine().Idle();
    }
    EXPECT_EQ(got, sent) << int(c.type);
    EXPECT_EQ(io.In(0x3FD) & kLsrOverrun, 0) << int(c.type);
  }
}

TEST_F(UartTest, LineErrorsShowInLsrAndTheByteIsStillDelivered) {
  struct Case {
    uint8_t error;
    uint8_t lsrBit;
  } cases[] = {{host::kOverrunError, kLsrOverrun},
               {host::kParityError, kLsrParity},
               {host::kFramingError, kLsrFraming},
               {host::kBreakReceived, kLsrBreak}};
  for (const Case& c : cases) {
    sim::SimMachine machine;
    sim::ScriptedCaller line(machine.machine(), 1, UartType::k16450);
    IoBus& io = machine.machine().io();
    line.Send("Z", c.error);
    machine.machine().Idle();
    // This single read must show the error and the byte together, because it also clears the error
    // bits.
    EXPECT_EQ(io.In(0x3FD) & (kLsrErrors | kLsrDataReady), c.lsrBit | kLsrDataReady)
        << int(c.error);
    EXPECT_EQ(io.In(0x3FD) & kLsrErrors, 0) << "cleared by the read";
    EXPECT_EQ(io.In(0x3F8), 'Z');
  }
}

TEST_F(UartTest, InFifoModeACharactersErrorShowsWhenItIsNextToBeRead) {
  Make(UartType::k16550A);
  // Written, this offset is the FCR: 0x01 turns the FIFO on with a trigger level of 1.
  Out(kInterruptId, 0x01);
  caller->Send("a");
  caller->Send("b", host::kFramingError);
  Pass();
  // Read once and kept, so that both checks look at the same reading of a register that changes
  // when read.
  uint8_t first = In(kLineStatus);
  EXPECT_EQ(first & kLsrFraming, 0);
  EXPECT_EQ(first & kLsrFifoError, kLsrFifoError) << "an error waits in the FIFO";
  EXPECT_EQ(In(kData), 'a');
  // With 'a' gone, 'b' is at the head and its framing error moves into the ordinary LSR bit.
  EXPECT_EQ(In(kLineStatus) & (kLsrFraming | kLsrFifoError), kLsrFraming | kLsrFifoError);
  EXPECT_EQ(In(kData), 'b');
  EXPECT_EQ(In(kLineStatus) & (kLsrFraming | kLsrFifoError), 0);
}

TEST_F(UartTest, ModemStatusKeepsDeltaBitsUntilRead) {
  Make(UartType::k16450);
  // The lines that are up at the start count as state, not as changes: no delta bit is set.
  EXPECT_EQ(In(kModemStatus), kMsrCts | kMsrDsr | kMsrDcd);
  caller->SetRing(true);
  Pass();
  EXPECT_EQ(In(kModemStatus) & 0x0F, 0) << "a rising RI is no event";
  // RI counts when it falls, DCD and DSR on a change. All three happen before one read, which must
  // report them together; the next read finds just CTS, the line still up.
  caller->SetRing(false);
  caller->HangUp();
  caller->SetDsr(false);
  Pass();
  EXPECT_EQ(In(kModemStatus), kMsrCts | kMsrTrailingRi | kMsrDeltaDcd | kMsrDeltaDsr);
  EXPECT_EQ(In(kModemStatus), kMsrCts);
}

TEST_F(UartTest, Out2GatesTheInterruptLineAndLoopbackDisconnectsIt) {
  Make(UartType::k16450);
  Out(kModemControl, kMcrDtr | kMcrRts);
  // THR is empty, so enabling raises THRE at once. The cause exists inside the chip, but without
  // OUT2 it does not reach the output.
  Out(kInterruptEnable, kIerTransmitEmpty);
  EXPECT_FALSE(uart().InterruptOutput());
  Out(kModemControl, kMcrDtr | kMcrRts | kMcrOut2);
  EXPECT_TRUE(uart().InterruptOutput());
  // 0x10 is bit 4 of the request register, IRQ 4, the line of COM1.
  EXPECT_EQ(sim.machine().pic().master().requests() & 0x10, 0x10);
  Out(kModemControl, kMcrDtr | kMcrRts | kMcrOut2 | kMcrLoop);
  EXPECT_FALSE(uart().InterruptOutput());
  EXPECT_TRUE(caller->dtr()) << "the host lines keep their state in loopback";
}

// The handler's IIR read drops the output and its THR write raises it again:
// while the request is in service the 8259 must see that as a new edge, and a
// drop with no write after it as a drop, whenever it looks.
TEST_F(UartTest, TheThreTakenAndRefilledIsANewEdgeAndTakenAloneIsADrop) {
  Make(UartType::k16450);
  Pic& pic = sim.machine().pic();
  sim.machine().cpu().DisableInterrupts();  // the test takes the requests itself
  Out(kModemControl, kMcrDtr | kMcrRts | kMcrOut2);
  sim.machine().io().Out(0x21, sim.machine().io().In(0x21) & ~0x10);
  // Looks at the PIC's request latch rather than at Acknowledge, which would return nullopt for
  // IRQ 4 while it is in service.
  auto requested = [&] { return (pic.master().requests() & 0x10) != 0; };

  Out(kInterruptEnable, kIerTransmitEmpty);
  // Puts IRQ 4 in service. There is no EOI until the refills have been checked, so what the latch
  // shows below comes from edges made in the meantime.
  ASSERT_EQ(pic.Acknowledge(), 0x0C);
  EXPECT_EQ(In(kInterruptId), kIirTransmitEmpty);
  // 'A' goes straight on into the shift register and leaves THR empty again, so the output that
  // the IIR read dropped rises once more.
  Out(kData, 'A');
  EXPECT_TRUE(requested()) << "taken and refilled while in service";
  EXPECT_TRUE(uart().InterruptOutput());
  Pass(3);  // the shift register empties

  EXPECT_EQ(In(kInterruptId), kIirTransmitEmpty);
  EXPECT_FALSE(requested()) << "taken, looked at before the refill";
  EXPECT_FALSE(uart().InterruptOutput());
  Out(kData, 'B');
  EXPECT_TRUE(requested());
  Pass(3);

  EXPECT_EQ(In(kInterruptId), kIirTransmitEmpty);
  // With the IER at 0 nothing can raise the output again, so after the EOI IRQ 4 must have nothing
  // left to deliver.
  Out(kInterruptEnable, 0);
  sim.machine().io().Out(0x20, 0x20);
  EXPECT_FALSE(requested()) << "taken and never refilled";
  EXPECT_EQ(pic.Acknowledge(), std::nullopt);

  Out(kInterruptEnable, kIerTransmitEmpty);
  ASSERT_EQ(pic.Acknowledge(), 0x0C);
  // Repeats take and refill three times without looking at the PIC. The last refill must still
  // show as a request even though no look came in between to record the earlier edges.
  for (char c : {'C', 'D', 'E'}) {
    EXPECT_EQ(In(kInterruptId), kIirTransmitEmpty);
    Out(kData, c);
    Pass(3);
  }
  EXPECT_TRUE(requested()) << "bytes one after another, nobody looking between them";
  EXPECT_EQ(In(kInterruptId), kIirTransmitEmpty);
  Out(kInterruptEnable, 0);
  sim.machine().io().Out(0x20, 0x20);
  EXPECT_FALSE(requested()) << "the last one taken and never refilled";
}

// While a text goes out the UART takes a short way for the IIR, the LSR and
// the THR; whatever comes up between two bytes must still be answered.
TEST(UartSendingTest, WhatComesUpWhileATextGoesOutIsAnsweredBeforeTheNextByte) {
  // A fresh machine and caller for each case, so no cause or setting carries over. sim is declared
  // before caller because the caller is built from its machine.
  struct Port {
    sim::SimMachine sim;
    sim::ScriptedCaller caller{sim.machine(), 1, UartType::k16550A};
    uint8_t In(uint16_t reg) { return sim.machine().io().In(0x3F8 + reg); }
    void Out(uint16_t reg, uint8_t value) { sim.machine().io().Out(0x3F8 + reg, value); }
    void Pass() {
      for (int i = 0; i < 3; ++i) sim.machine().Idle();
    }
  };
  // happen runs after 'a' has gone out and expect reads what came of it. Each expect must leave no
  // cause of its own behind, since the common ending allows only THRE and then none.
  struct Case {
    const char* what;
    std::function<void(Port&)> happen;
    std::function<void(Port&)> expect;
  } cases[] = {
      {"a character with a framing error", [](Port& p) { p.caller.Send("F", host::kFramingError); },
       [](Port& p) {
         EXPECT_EQ(p.In(kInterruptId), kIirLineStatus);
         EXPECT_EQ(p.In(kLineStatus) & (kLsrDataReady | kLsrFraming), kLsrDataReady | kLsrFraming);
         EXPECT_EQ(p.In(kData), 'F');
       }},
      {"a character", [](Port& p) { p.caller.Send("R"); },
       [](Port& p) {
         EXPECT_EQ(p.In(kInterruptId), kIirReceived);
         EXPECT_EQ(p.In(kLineStatus) & kLsrDataReady, kLsrDataReady);
         EXPECT_EQ(p.In(kData), 'R');
       }},
      {"CTS dropping", [](Port& p) { p.caller.SetCts(false); },
       [](Port& p) {
         // THRE outranks modem status, so the first read reports and takes it and the second shows
         // the CTS change. In the two cases above, the received character outranks THRE instead.
         EXPECT_EQ(p.In(kInterruptId), kIirTransmitEmpty);
         EXPECT_EQ(p.In(kInterruptId), kIirModemStatus);
         EXPECT_EQ(p.In(kModemStatus) & kMsrDeltaCts, kMsrDeltaCts);
       }},
      // The driver programs these with interrupts off and no pause between
      // the writes: nothing else looks at the UART in between.
      {"loopback",
       [](Port& p) {
         // Takes the THRE left by 'a' before the loop is closed.
         EXPECT_EQ(p.In(kInterruptId), kIirTransmitEmpty);
         // The loop maps the MCR onto the lines the caller holds: no modem change.
         p.Out(kModemControl, kMcrLoop | kMcrDtr | kMcrRts | kMcrOut2);
         p.Out(kData, 'L');
       },
       [](Port& p) {
         EXPECT_EQ(p.In(kInterruptId), kIirReceived);
         EXPECT_EQ(p.In(kData), 'L');
         p.Out(kModemControl, kMcrDtr | kMcrRts | kMcrOut2);
       }},
      {"DLAB",
       [](Port& p) {
         // Divisor 6 gives 115200 / 6 = 19200. If the byte were taken as data it would show up in
         // the caller's text, which must end as "ab".
         p.Out(kLineControl, kLcrDlab | 0x03);
         p.Out(kData, 0x06);  // DLL, not the line
         p.Out(kLineControl, 0x03);
       },
       [](Port& p) { EXPECT_EQ(p.caller.settings().bitsPerSecond, 19200u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Port port;
    port.Out(kModemControl, kMcrDtr | kMcrRts | kMcrOut2);
    port.Out(kInterruptEnable, 0x0F);  // as the driver has it while sending
    EXPECT_EQ(port.In(kInterruptId), kIirTransmitEmpty);
    port.Out(kData, 'a');
    port.Pass();
    c.happen(port);
    port.Pass();
    c.expect(port);
    // Writing THR clears a THRE still pending, and the byte's move into the shift register raises
    // a new one. Whether or not the case took the old one, exactly one is left to read.
    port.Out(kData, 'b');  // the text goes on
    EXPECT_EQ(port.In(kInterruptId), kIirTransmitEmpty);
    EXPECT_EQ(port.In(kInterruptId), kIirNone);
    port.Pass();
    EXPECT_EQ(port.caller.received(), "ab");
    // Mask 0x61 covers data ready and both transmitter bits; 0x60 means everything has been sent
    // and no received byte was left behind.
    EXPECT_EQ(port.In(kLineStatus) & 0x61, 0x60);
  }
}

TEST_F(UartTest, LoopbackReturnsWhatIsSentAndMapsTheModemLines) {
  Make(UartType::k16450);
  // In loopback RTS comes back as CTS and OUT1 as RI, while DTR and OUT2 are off, so DSR and DCD
  // read low. Masking with 0xF0 leaves the delta bits out.
  Out(kModemControl, kMcrLoop | kMcrRts | kMcrOut1);
  Out(kData, 'L');
  Pass();
  EXPECT_EQ(In(kData), 'L');
  EXPECT_EQ(In(kModemStatus) & 0xF0, kMsrCts | kMsrRi);
  EXPECT_EQ(caller->received(), "");
}

TEST_F(UartTest, DroppingDtrHangsUpTheCaller) {
  Make(UartType::k16550A);
  Out(kModemControl, kMcrDtr | kMcrRts | kMcrOut2);
  EXPECT_FALSE(caller->hungUpByDoor());
  // DTR has to be up first, for the hang-up is its fall. DCD is already low at the next MSR read,
  // with no Pass between.
  Out(kModemControl, 0);
  EXPECT_TRUE(caller->hungUpByDoor());
  EXPECT_EQ(In(kModemStatus) & kMsrDcd, 0);
}

TEST_F(UartTest, BreakBitIsHeldOnTheLineWhileSet) {
  Make(UartType::k16450);
  // 0x03 keeps the line at 8N1, so the break bit is all that changes between the two writes.
  Out(kLineControl, 0x03 | kLcrBreak);
  EXPECT_TRUE(caller->breakOn());
  Out(kLineControl, 0x03);
  EXPECT_FALSE(caller->breakOn());
}

}  // namespace
}  // namespace pc
