#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "pc/machine.h"
#include "support/scripted_caller.h"
#include "support/sim_machine.h"
#include "term/serial/serial_driver.h"
#include "term/serial/serial_port.h"

namespace serial {

inline sim::SimOptions MachineWith(const std::string& machineFile) {
  sim::SimOptions options;
  options.machineFile = machineFile;
  return options;
}

// A simulated PC with a scripted caller on one COM port and the door's driver.
struct SerialBench {
  explicit SerialBench(pc::UartType uart = pc::UartType::k16550A, int com = 1,
                       const std::string& machineFile = "")
      : sim(MachineWith(machineFile)), caller(sim.machine(), com, uart), driver(sim.machine()) {}

  pc::Machine& machine() { return sim.machine(); }
  uint32_t Ticks() { return machine().clock().Ticks(); }
  void Idle(int passes = 1) {
    for (int i = 0; i < passes; ++i) machine().Idle();
  }

  // The port as the door opens it at start-up.
  std::unique_ptr<SerialPort> OpenAsDoor(uint8_t index = 0, uint32_t speed = 38400) {
    std::unique_ptr<SerialPort> port = OpenPort(driver, index, speed);
    if (!port) return port;
    port->ClearOptions(0x0027);
    port->EnableSoftwareFlow(1536, 512);
    port->EnableHardwareFlow(1843, 205, 0x0A);
    return port;
  }

  sim::SimMachine sim;
  sim::ScriptedCaller caller;
  SerialDriver driver;
};

}  // namespace serial
