// On the host clock a character leaves the UART as soon as the host takes it,
// so what the door writes depends on the host, not on ticks.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pc/host/line_binding.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "term/serial/port_options.h"
#include "term/serial/port_status.h"
#include "term/serial/serial_driver.h"
#include "term/serial/serial_port.h"

namespace serial {
namespace {

// A connected caller whose side takes characters until it is told to stop.
class GatedLine final : public pc::host::LineBinding {
 public:
  void Service() override {}
  std::optional<pc::host::ReceivedByte> Receive() override { return std::nullopt; }
  bool TransmitUnstreamed(uint8_t value) override {
    if (!open) return false;
    taken += static_cast<char>(value);
    return true;
  }
  pc::host::ModemInputs Inputs() const override { return {true, true, false, true}; }
  void SetOutputs(bool, bool) override {}

  bool open = true;
  std::string taken;
};

struct HostPacedPort {
  HostPacedPort() : machine(Setup()), driver(machine) {
    auto owned = std::make_unique<GatedLine>();
    line = owned.get();
    machine.AttachLine(1, std::move(owned), pc::UartType::k16550A);
    port = OpenPort(driver, 0, 38400);
  }
  static pc::MachineSetup Setup() {
    pc::MachineSetup setup;
    setup.config.consoleMode = pc::ConsoleMode::kHeadless;
    return setup;
  }
  pc::Machine machine;
  SerialDriver driver;
  GatedLine* line = nullptr;
  std::unique_ptr<SerialPort> port;
};

std::string Pattern(size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i) text += static_cast<char>('!' + i % 90);
  return text;
}

TEST(HostPacedOutput, TextsLeaveWholeAndInOrderEvenPastTheRingSize) {
  HostPacedPort bench;
  ASSERT_NE(bench.port, nullptr);
  std::string expected;
  for (size_t length : {1u, 255u, 2078u}) {
    std::string text = Pattern(length);
    bench.port->PutString(text);
    EXPECT_EQ(bench.port->PortStatus(), kNoError) << length;
    expected += text;
  }
  // With 0004h a text longer than the ring still goes out: the ring empties
  // into the host whenever it fills.
  bench.port->SetOptions(kOptionWriteAnyway);
  std::string longText = Pattern(5000);
  bench.port->PutString(longText);
  EXPECT_EQ(bench.port->PortStatus(), kNoError);
  expected += longText;
  EXPECT_EQ(bench.line->taken, expected);
  EXPECT_EQ(bench.port->OutputUsed(), 0);
}

TEST(HostPacedOutput, AHostThatTakesNothingFillsTheRingAndLosesNothing) {
  HostPacedPort bench;
  ASSERT_NE(bench.port, nullptr);
  bench.port->PutString("before ");
  bench.line->open = false;
  bench.port->SetOptions(kOptionWriteAnyway);
  std::string text = Pattern(3000);
  bench.port->PutString(text);
  EXPECT_EQ(bench.port->PortStatus(), kBufferOverflow + kReportOffset);
  EXPECT_EQ(bench.port->OutputFree(), 0);

  bench.line->open = true;
  bench.machine.uart(1)->Service();  // what the next idle pass does, without its wait
  EXPECT_EQ(bench.port->OutputUsed(), 0);
  // What went in comes out once, in order: the characters in the UART and the
  // full ring, and nothing of the rest.
  const std::string& taken = bench.line->taken;
  ASSERT_GT(taken.size(), 7u + 2078u);
  EXPECT_EQ(taken.substr(0, 7), "before ");
  EXPECT_EQ(taken.substr(7), text.substr(0, taken.size() - 7));
  EXPECT_LE(taken.size(), 7u + 2078u + 2u) << "the ring plus the THR and shift register";
}

}  // namespace
}  // namespace serial
