// The door's driver, the UART model and the 8259 have quick ways for a text
// going out; the general ways define the behaviour. Each case here runs twice,
// once with pc::GeneralPathsOnly, and what left the machine must be the same:
// the bytes on the wire, the bytes the door read with their status, and the
// interrupts with the causes each one's handler found.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pc/fast_paths.h"
#include "pc/machine.h"
#include "pc/uart.h"
#include "pc/uart_registers.h"
#include "serial_bench.h"
#include "support/socket_line.h"

namespace serial {
namespace {

constexpr uint16_t kCom1 = 0x3F8;
constexpr uint8_t kCom1Vector = 0x0C;

// Stands over the UART's ports and notes every IIR read, so that the trace
// holds the causes in the order the handler met them.
class IirSpy final : public pc::IoDevice {
 public:
  IirSpy(pc::Uart& uart, std::string& log) : uart_(uart), log_(log) {}
  uint8_t ReadPort(uint16_t offset) override {
    uint8_t value = uart_.ReadPort(offset);
    if (offset == pc::uart::kInterruptId) log_ += "0123456789ABCDEF"[value & 0x0F];
    return value;
  }
  void WritePort(uint16_t offset, uint8_t value) override { uart_.WritePort(offset, value); }

 private:
  pc::Uart& uart_;
  std::string& log_;
};

// What left the machine in one run.
struct Trace {
  std::string wire;        // what reached the caller
  std::string read;        // what the door read, each byte with its PortStatus
  std::string interrupts;  // "[...]" a handler run, inside it the IIR values it read
  std::string endState;
};

// Empty when equal; otherwise where and how the two first part, short
// enough to read (a trace runs to thousands of characters).
std::string Difference(const std::string& fast, const std::string& general) {
  if (fast == general) return "";
  size_t at = 0;
  while (at < fast.size() && at < general.size() && fast[at] == general[at]) ++at;
  size_t from = at < 40 ? 0 : at - 40;
  return "at " + std::to_string(at) + " of " + std::to_string(fast.size()) + " / " +
         std::to_string(general.size()) + ": fast \"" + fast.substr(from, 80) + "\" general \"" +
         general.substr(from, 80) + "\"";
}

// The far end and the machine's clock: a scripted caller on the virtual
// clock (the UART paced by it), or a socket pair on the host clock (the host
// is the pace, and the UART writes into the line's stream).
class Line {
 public:
  virtual ~Line() = default;
  virtual pc::Machine& machine() = 0;
  virtual void Pass() = 0;  // an idle pass: the line moves what it can
  virtual void Send(const std::string& bytes, uint8_t errors) = 0;
  virtual void SetCts(bool on) = 0;
  virtual void SetDsr(bool on) = 0;
  virtual std::string Wire() = 0;
};

class ScriptedLine final : public Line {
 public:
  explicit ScriptedLine(pc::UartType type) : caller_(sim_.machine(), 1, type) {}
  pc::Machine& machine() override { return sim_.machine(); }
  void Pass() override { sim_.machine().Idle(); }
  void Send(const std::string& bytes, uint8_t errors) override { caller_.Send(bytes, errors); }
  void SetCts(bool on) override { caller_.SetCts(on); }
  void SetDsr(bool on) override { caller_.SetDsr(on); }
  std::string Wire() override { return caller_.received(); }

 private:
  sim::SimMachine sim_;
  sim::ScriptedCaller caller_;
};

class StreamLine final : public Line {
 public:
  explicit StreamLine(pc::UartType type) : machine_(Setup()) {
    auto line = std::make_unique<sim::SocketLine>();
    line_ = line.get();
    line_->ShrinkBuffers();
    machine_.AttachLine(1, std::move(line), type);
  }
  pc::Machine& machine() override { return machine_; }
  // What Idle does for the line, without its wait on the host clock.
  void Pass() override {
    wire_ += line_->TakeArrived();
    machine_.uart(1)->Service();
  }
  void Send(const std::string& bytes, uint8_t errors) override {
    if (errors != 0) line_->MarkNextReceived(errors);
    line_->Send(bytes);
  }
  void SetCts(bool on) override { line_->inputs.cts = on; }
  void SetDsr(bool on) override { line_->inputs.dsr = on; }
  std::string Wire() override {
    line_->Service();
    wire_ += line_->TakeArrived();
    return wire_;
  }

 private:
  static pc::MachineSetup Setup() {
    pc::MachineSetup setup;
    setup.config.consoleMode = pc::ConsoleMode::kHeadless;
    return setup;
  }
  pc::Machine machine_;
  sim::SocketLine* line_ = nullptr;
  std::string wire_;
};

std::string Text(size_t length, char first) {
  std::string text;
  for (size_t i = 0; i < length; ++i) text += static_cast<char>(first + i % 64);
  return text;
}

// One run: the door opens COM1 as at start-up and writes texts while the
// case does its part between idle passes.
class Run {
 public:
  Run(std::unique_ptr<Line> line, bool fifos) : line_(std::move(line)) {
    pc::Machine& machine = line_->machine();
    if (fifos) machine.io().Out(kCom1 + pc::uart::kInterruptId, 0xC1);
    spy_ = std::make_unique<IirSpy>(*machine.uart(1), log_);
    machine.io().Attach(kCom1, 8, spy_.get());
    driver_ = std::make_unique<SerialDriver>(machine);
    port_ = OpenPort(*driver_, 0, 38400);
    if (!port_) return;
    port_->ClearOptions(0x0027);
    port_->EnableSoftwareFlow(1536, 512);
    port_->EnableHardwareFlow(1843, 205, 0x0A);
    pc::InterruptHandler handler = machine.cpu().GetVector(kCom1Vector);
    machine.cpu().SetVector(kCom1Vector, [this, handler] {
      log_ += '[';
      handler();
      log_ += ']';
    });
  }
  ~Run() {
    port_.reset();
    driver_.reset();
    line_->machine().io().Detach(spy_.get());
  }

  bool opened() const { return port_ != nullptr; }
  Line& line() { return *line_; }
  SerialPort& port() { return *port_; }
  pc::IoBus& io() { return line_->machine().io(); }

  // The door's text, as much of it as fits; the rest of it is the door's to
  // try again later, as its timed send would.
  void Put(const std::string& text) {
    port_->PutString(text.substr(0, port_->OutputFree()));
    Note("put");
  }
  void Passes(int count) {
    for (int i = 0; i < count; ++i) line_->Pass();
  }
  // Until everything queued is out, or the line stays stuck.
  void Settle() {
    for (int i = 0; i < 200 && port_->OutputUsed() > 0; ++i) line_->Pass();
    Passes(3);
  }
  void Note(const char* what) { log_ += what; }

  Trace Finish() {
    Settle();
    Trace trace;
    trace.wire = line_->Wire();
    while (port_->ByteReady()) {
      trace.read += static_cast<char>(port_->GetByte());
      if (port_->PortStatus() != 0) trace.read += "<" + std::to_string(port_->PortStatus()) + ">";
    }
    trace.interrupts = log_;
    trace.endState = "out " + std::to_string(port_->OutputUsed()) + " sw " +
                     std::to_string(port_->SoftwareFlowState()) + " hw " +
                     std::to_string(port_->HardwareFlowState()) + " lsr " +
                     std::to_string(port_->LineErrors()) + " msr " +
                     std::to_string(port_->ModemStatus(0xFF));
    return trace;
  }

 private:
  std::unique_ptr<Line> line_;
  std::string log_;
  std::unique_ptr<IirSpy> spy_;
  std::unique_ptr<SerialDriver> driver_;
  std::unique_ptr<SerialPort> port_;
};

// What a case does while the door's output goes out. The first text is more
// than the socket line takes before it backs up, so on either line the event
// comes with output still queued.
struct Case {
  const char* name;
  std::function<void(Run&)> middle;
};

const std::string kFirst = Text(2000, '!');
const std::string kSecond = Text(2000, 'A');

void StartText(Run& run) {
  for (int i = 0; i < 6; ++i) run.Put(kFirst);
  run.Passes(1);
}

const Case kCases[] = {
    {"XoffMidTextThenXon",
     [](Run& run) {
       StartText(run);
       run.line().Send("\x13", 0);
       run.Passes(4);
       run.Note("xon");
       run.line().Send("\x11", 0);
     }},
    {"CtsDropsMidTextAndComesBack",
     [](Run& run) {
       StartText(run);
       run.line().SetCts(false);
       run.Passes(4);
       run.Put(kSecond);
       run.Passes(2);
       run.line().SetCts(true);
     }},
    {"AByteReceivedMidText",
     [](Run& run) {
       StartText(run);
       run.line().Send("k", 0);
       run.Passes(2);
       run.line().Send("ey", 0);
       run.Put(kSecond);
     }},
    {"ALineErrorMidText",
     [](Run& run) {
       StartText(run);
       run.line().Send("p", pc::host::kParityError);
       run.Passes(2);
       run.line().Send("f", pc::host::kFramingError);
       run.Put(kSecond);
     }},
    {"LoopbackMidText",
     [](Run& run) {
       StartText(run);
       uint8_t mcr = run.io().In(kCom1 + pc::uart::kModemControl);
       run.io().Out(kCom1 + pc::uart::kModemControl, mcr | pc::uart::kMcrLoop);
       run.Passes(2);
       run.Put("looped");
       run.Passes(2);
       run.io().Out(kCom1 + pc::uart::kModemControl, mcr);
     }},
    {"DlabSetMidText",
     [](Run& run) {
       StartText(run);
       run.port().GetLine(true);  // the door's own read of the divisor, under CLI
       run.Passes(1);
       uint8_t lcr = run.io().In(kCom1 + pc::uart::kLineControl);
       run.io().Out(kCom1 + pc::uart::kLineControl, lcr | pc::uart::kLcrDlab);
       run.Passes(2);  // held over passes: the handler's accesses meet the latch
       run.io().Out(kCom1 + pc::uart::kLineControl, lcr);
       run.Put(kSecond);
     }},
    {"ModemStatusChangeMidText",
     [](Run& run) {
       StartText(run);
       run.line().SetDsr(false);
       run.Passes(2);
       run.line().SetDsr(true);
       run.Put(kSecond);
     }},
};

struct Kind {
  pc::UartType type;
  bool fifos;
  const char* name;
};
const Kind kKinds[] = {{pc::UartType::k8250B, false, "8250B"},
                       {pc::UartType::k16450, false, "16450"},
                       {pc::UartType::k16550, false, "16550"},
                       {pc::UartType::k16550A, false, "16550A"},
                       {pc::UartType::k16550A, true, "16550A with FIFOs"}};

std::unique_ptr<Line> MakeLine(bool stream, pc::UartType type) {
  if (stream) return std::make_unique<StreamLine>(type);
  return std::make_unique<ScriptedLine>(type);
}

Trace RunCase(const Case& c, const Kind& kind, bool stream, bool generalOnly) {
  pc::GeneralPathsOnly paths(generalOnly);
  Run run(MakeLine(stream, kind.type), kind.fifos);
  EXPECT_TRUE(run.opened());
  if (!run.opened()) return {};
  c.middle(run);
  return run.Finish();
}

TEST(FastPaths, EveryCaseLeavesTheMachineAsTheGeneralWaysDo) {
  for (bool stream : {false, true}) {
    for (const Kind& kind : kKinds) {
      for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.name << ", " << kind.name << ", "
                                        << (stream ? "socket line" : "scripted line"));
        Trace fast = RunCase(c, kind, stream, false);
        Trace general = RunCase(c, kind, stream, true);
        EXPECT_FALSE(fast.wire.empty());
        EXPECT_EQ(Difference(fast.wire, general.wire), "");
        EXPECT_EQ(Difference(fast.read, general.read), "");
        EXPECT_EQ(Difference(fast.interrupts, general.interrupts), "");
        EXPECT_EQ(fast.endState, general.endState);
      }
    }
  }
}

}  // namespace
}  // namespace serial
