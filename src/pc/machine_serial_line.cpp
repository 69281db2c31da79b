// The machine's serial hardware: the 8259 pair, one UART per COM port of the
// machine file, and the host binding behind each.
#include <algorithm>
#include <cstdio>

#include "pc/host/line_binding.h"
#include "pc/machine.h"
#include "pc/uart.h"

namespace pc {
namespace {

struct PortAddress {
  uint16_t base;
  uint8_t irq;
};

// COM3 and COM4 of a PS/2 sit at 3220h and 3228h on IRQ 3.
PortAddress StandardAddress(int com, bool ps2) {
  switch (com) {
    case 1:
      return {0x3F8, 4};
    case 2:
      return {0x2F8, 3};
    case 3:
      return ps2 ? PortAddress{0x3220, 3} : PortAddress{0x3E8, 4};
    default:
      return ps2 ? PortAddress{0x3228, 3} : PortAddress{0x2E8, 3};
  }
}

// Guards against a handler that leaves its own request standing forever.
constexpr int kMaxInterruptsPerPoint = 100000;

// A line the host cannot give (a port in use, a directory that is not there)
// stops the program before the door starts, as a bad machine file does: a
// door that started would only find no carrier and log a session that never was.
[[noreturn]] void LineCannotBeSetUp(const MachineConfig& config, const SerialPortSetup& setup,
                                    const std::string& problem) {
  auto given = config.bindingSources.find(setup.number);
  SettingSource source = given != config.bindingSources.end()
                             ? given->second
                             : SettingSource{0, "COM" + std::to_string(setup.number)};
  std::string fileName = config.fileName.empty() ? "machine file" : config.fileName;
  throw MachineFileError(SettingMessage(fileName, source, problem));
}

}  // namespace

void Machine::BuildSerialLine() {
  pic_.AttachTo(io_);
  // Most port writes come from a handler or with interrupts off: the bus does
  // not call inside a handler (IoBus::afterOutHeld), and with interrupts off
  // nothing is delivered.
  cpu_.deliverPending = [this] { DeliverInterrupts(); };
  io_.afterOut = [this] {
    AwaitCallers();
    if (cpu_.InterruptsEnabled()) DeliverInterrupts();
  };
  int waitMilliseconds = static_cast<int>(config_.answerWaitSeconds) * 1000;
  for (const SerialPortSetup& setup : config_.serial) {
    std::string error;
    std::unique_ptr<host::LineBinding> line = host::MakeLineBinding(
        setup.binding, error, waitMilliseconds, setup.charset == LineCharset::kUtf8);
    if (!line) LineCannotBeSetUp(config_, setup, error);
    MakeSerialPort(setup, std::move(line));
  }
}

Uart& Machine::MakeSerialPort(const SerialPortSetup& setup,
                              std::unique_ptr<host::LineBinding> line) {
  PortAddress address = StandardAddress(setup.number, config_.ps2);
  uint16_t base = setup.base.value_or(address.base);
  int source = pic_.Connect(setup.irq.value_or(address.irq));
  Uart::Wiring wiring;
  wiring.clock = clock_.get();
  wiring.irq = pic_.LineOf(source);
  wiring.interruptPoint = [this] { DeliverInterrupts(); };
  auto uart = std::make_unique<Uart>(setup.uart, std::move(line), std::move(wiring));
  io_.Attach(base, 8, uart.get());
  AddIdleParticipant(uart.get());
  AddEmergencyCleanup(&Machine::RestoreLineAfterCrash, &uart->line());
  serialPorts_.push_back({setup.number, std::move(uart)});
  return *serialPorts_.back().uart;
}

void Machine::RestoreLineAfterCrash(void* line) {
  static_cast<host::LineBinding*>(line)->EmergencyRestore();
}

Uart* Machine::uart(int com) {
  for (SerialPortSlot& slot : serialPorts_) {
    if (slot.com == com) return slot.uart.get();
  }
  return nullptr;
}

Uart& Machine::AttachLine(int com, std::unique_ptr<host::LineBinding> line, UartType type) {
  if (Uart* existing = uart(com)) {
    RemoveEmergencyCleanup(&existing->line());
    existing->ReplaceLine(std::move(line));
    AddEmergencyCleanup(&Machine::RestoreLineAfterCrash, &existing->line());
    return *existing;
  }
  SerialPortSetup setup;
  setup.number = com;
  setup.uart = type;
  return MakeSerialPort(setup, std::move(line));
}

void Machine::DeliverInterrupts() {
  if (deliveringInterrupts_ || cpu_.inHandler) return;
  deliveringInterrupts_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{deliveringInterrupts_};
  for (int taken = 0; taken < kMaxInterruptsPerPoint && cpu_.InterruptsEnabled(); ++taken) {
    std::optional<uint8_t> vector = pic_.Acknowledge();
    if (!vector) break;
    RunInterruptHandler(*vector);
  }
}

void Machine::RunInterruptHandler(uint8_t vector) {
  // A copy: the handler may point its own vector elsewhere.
  InterruptHandler handler = cpu_.GetVector(vector);
  if (!handler) {
    pic_.EndOfInterrupt(vector);  // what the BIOS's default handler does
    return;
  }
  // The CPU clears IF on the way in; IRET puts it back.
  ++interruptsTaken_;
  cpu_.DisableInterrupts();
  cpu_.inHandler = true;
  io_.afterOutHeld = true;
  struct Iret {
    Cpu& cpu;
    IoBus& io;
    ~Iret() {
      io.afterOutHeld = false;
      cpu.inHandler = false;
      cpu.EnableInterrupts();
    }
  } iret{cpu_, io_};
  handler();
}

}  // namespace pc
