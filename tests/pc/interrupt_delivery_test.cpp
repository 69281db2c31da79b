/*
 * Drives a small interrupt-driven serial driver on a simulated machine and checks when interrupts
 * reach it and which bytes get through. Open has to come first, because it creates the caller and
 * programs the UART and the interrupt controller by port writes. After that each Idle pass lets
 * the line move bytes, and the machine calls Handler. Handler and the tests share received, output
 * and transmitting, so code outside the handler changes the queue only with interrupts off.
 */
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

#include "pc/cpu.h"
#include "pc/machine.h"
#include "pc/uart_registers.h"
#include "scripted_caller.h"
#include "sim_machine.h"

namespace pc {
namespace {

using namespace uart;

// A minimal interrupt-driven driver on COM1 (IRQ 4, vector 0Ch), shaped like
// the door's: the handler loops on the IIR, drains the receive FIFO, sends one
// byte per THRE, and sends EOI.
class InterruptDriverTest : public ::testing::Test {
 protected:
  // The vector goes in before any interrupt source is enabled, so the first interrupt already
  // finds Handler. While DLAB is set, the data and interrupt-enable ports reach the two divisor
  // bytes; writing 03h to the line control clears it again. Only then does 0Dh enable the receive,
  // line-status and modem-status interrupts, with transmit left off until Send.
  void Open(UartType type, uint16_t divisor, uint8_t fcr) {
    caller = std::make_unique<sim::ScriptedCaller>(m(), 1, type);
    m().cpu().SetVector(0x0C, [this] { Handler(); });
    Out(kLineControl, kLcrDlab);
    Out(kData, static_cast<uint8_t>(divisor));
    Out(kInterruptEnable, static_cast<uint8_t>(divisor >> 8));
    Out(kLineControl, 0x03);
    Out(kInterruptId, fcr);
    Out(kModemControl, kMcrDtr | kMcrRts | kMcrOut2);
    Out(kInterruptEnable, 0x0D);
    // Clearing bit 4 of the mask lets IRQ 4 through and leaves the other lines as they were.
    m().io().Out(0x21, m().io().In(0x21) & ~0x10);
  }
  void Handler() {
    EXPECT_FALSE(m().cpu().InterruptsEnabled()) << "handlers run with IF clear";
    EXPECT_FALSE(inHandler) << "handlers never nest";
    inHandler = true;
    ++interrupts;
    // Bit 0 of the IIR is set when nothing is pending. The loop runs until then because the
    // controller responds to edges: a source left pending would hold the line up and raise no new
    // request.
    for (uint8_t iir = In(kInterruptId); !(iir & 0x01); iir = In(kInterruptId)) {
      // The mask drops the FIFO bits, so a receive timeout (0Ch) also comes out as 04h and is
      // drained like any received data.
      switch (iir & 0x06) {
        case kIirReceived:
          do {
            received += static_cast<char>(In(kData));
          } while (In(kLineStatus) & kLsrDataReady);
          break;
        case kIirTransmitEmpty:
          if (output.empty()) {
            // Nothing is left to send, so the transmit interrupt goes off, and the cleared flag
            // tells the next Send to turn it on again.
            Out(kInterruptEnable, 0x0D);
            transmitting = false;
          } else {
            Out(kData, static_cast<uint8_t>(output.front()));
            output.pop_front();
          }
          break;
        case kIirLineStatus:
          In(kLineStatus);
          break;
        default:
          In(kModemStatus);
          break;
      }
    }
    m().io().Out(0x20, 0x20);
    inHandler = false;
  }
  void Send(const std::string& text) {
    {
      // Handler pops from the same deque, so it must not run in the middle of the insert.
      InterruptGuard cli(m().cpu());
      output.insert(output.end(), text.begin(), text.end());
    }
    if (!transmitting) {
      // The flag is set before the port write because enabling the transmit interrupt on an empty
      // THR can run Handler inside that very write.
      transmitting = true;
      Out(kInterruptEnable, 0x0F);
    }
  }

  void Reset() {
    // The caller was built on the old machine, so it goes before that machine is replaced.
    caller.reset();
    sim = std::make_unique<sim::SimMachine>();
    received.clear();
    output.clear();
    transmitting = false;
    interrupts = 0;
  }
  Machine& m() { return sim->machine(); }
  uint8_t In(uint16_t reg) { return m().io().In(0x3F8 + reg); }
  void Out(uint16_t reg, uint8_t value) { m().io().Out(0x3F8 + reg, value); }

  std::unique_ptr<sim::SimMachine> sim = std::make_unique<sim::SimMachine>();
  std::unique_ptr<sim::ScriptedCaller> caller;
  std::string received;
  std::deque<char> output;
  bool transmitting = false;
  bool inHandler = false;
  int interrupts = 0;
};

// 251 is prime, so the values run through 0 to 250 without a repeat before the cycle starts again;
// a lost, doubled or swapped byte shows in the comparison.
std::string Pattern(size_t size) {
  std::string text;
  for (size_t i = 0; i < size; ++i) text += static_cast<char>(i * 7 % 251);
  return text;
}

TEST_F(InterruptDriverTest, ReceivesAtTheLineSpeedWithoutLosingBytes) {
  struct Case {
    UartType type;
    uint8_t fcr;
  } cases[] = {{UartType::k8250B, 0x00}, {UartType::k16550A, 0xC1}, {UartType::k16550A, 0x01}};
  for (const Case& c : cases) {
    Reset();
    Open(c.type, 3, c.fcr);  // 38,400 bps: about 211 characters a tick
    std::string sent = Pattern(1000);
    caller->Send(sent);
    m().Idle();
    // 38,400 bps at ten bits a character is 3,840 a second, or about 211 in a tick of 1/18.2
    // second. The whole 1,000 bytes therefore need about five passes.
    EXPECT_GE(received.size(), 200u) << int(c.type);
    EXPECT_LE(received.size(), 213u) << int(c.type);
    for (int i = 0; i < 10 && received.size() < sent.size(); ++i) m().Idle();
    EXPECT_EQ(received, sent) << int(c.type);
  }
}

TEST_F(InterruptDriverTest, TransmitsOneBytePerThreAndStallsWhileTheCallerCannotTake) {
  Open(UartType::k16550A, 12, 0xC1);  // 9,600 bps: about 52 characters a tick
  std::string text = Pattern(300);
  caller->SetReading(false);
  Send(text);
  for (int i = 0; i < 20; ++i) m().Idle();
  EXPECT_EQ(caller->received(), "");
  EXPECT_EQ(In(kLineStatus) & kLsrTransmitterEmpty, 0);
  EXPECT_EQ(output.size(), text.size() - 2) << "one byte in the shift register, one in THR";

  caller->SetReading(true);
  m().Idle();
  EXPECT_GE(caller->received().size(), 45u);
  EXPECT_LE(caller->received().size(), 60u);
  for (int i = 0; i < 10; ++i) m().Idle();
  EXPECT_EQ(caller->received(), text);
  EXPECT_FALSE(transmitting);
  EXPECT_EQ(In(kLineStatus) & 0x60, 0x60);
}

TEST_F(InterruptDriverTest, NothingIsTakenWhileInterruptsAreDisabled) {
  Open(UartType::k16450, 3, 0x00);
  caller->Send("k");
  m().cpu().DisableInterrupts();
  m().Idle();
  EXPECT_EQ(received, "");
  m().cpu().EnableInterrupts();
  EXPECT_EQ(received, "k") << "taken as the flag comes back";
  {
    InterruptGuard cli(m().cpu());
    Out(kInterruptEnable, 0x0F);
    // The one interrupt counted so far is the "k". The transmit request waits until the guard goes
    // out of scope, which makes it two.
    EXPECT_EQ(interrupts, 1) << "a port write under CLI takes nothing";
  }
  EXPECT_EQ(interrupts, 2);
}

TEST_F(InterruptDriverTest, AnUnclaimedVectorGetsTheBiosDefaultEoi) {
  Open(UartType::k16450, 3, 0x00);
  // Only the handler goes away; the UART and the controller stay set up, so the byte still raises
  // its request.
  m().cpu().SetVector(0x0C, nullptr);
  caller->Send("a");
  m().cpu().DisableInterrupts();
  m().Idle();
  EXPECT_EQ(m().pic().master().requests() & 0x10, 0x10) << "the byte raised IRQ 4";
  m().cpu().EnableInterrupts();
  // Taken (the request acknowledged) and ended (nothing left in service).
  EXPECT_EQ(m().pic().master().requests() & 0x10, 0);
  EXPECT_EQ(m().pic().master().inService(), 0);
  EXPECT_EQ(received, "") << "no handler ran";
}

}  // namespace
}  // namespace pc
