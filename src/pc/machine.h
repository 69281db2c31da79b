#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/bios/keyboard.h"
#include "pc/bios/text_screen.h"
#include "pc/bios_config.h"
#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/dos/drive_data.h"
#include "pc/dos/file_system.h"
#include "pc/dos/memory_arena.h"
#include "pc/dos_process.h"
#include "pc/exit_procedures.h"
#include "pc/io_bus.h"
#include "pc/machine_file.h"
#include "pc/pic.h"

namespace pc {

// Known here by name only: the door's view of the machine holds no host type,
// and what meets the host (descriptors, terminal modes) stays behind these.
class EndingSignalGuard;
class IdleParticipant;
class Uart;
namespace host {
class Console;
struct ConsoleSetup;
class LineBinding;
}  // namespace host
class ConsoleDevice;
namespace ems {
class ExpandedMemory;
class EmsDevice;
}  // namespace ems

// A runtime error as the runtime library records it before the exit procedures run.
struct RuntimeError {
  uint16_t number = 0;
  uint32_t address = 0;  // offset of the failing code from the start of the program image
};

struct MachineSetup {
  MachineConfig config;
  std::vector<std::string> arguments;  // argv[1..]
  std::string executablePath;          // host path of the running program
  std::unique_ptr<Clock> clock;        // null: the host clock
  std::string hostCurrentDirectory;    // empty: the process's own
  // Where the program reads its drop files (a DOS directory; empty: the
  // current one). A line the machine file leaves to DOOR32.SYS is described
  // there, and lines are bound before the program runs, so the machine asks
  // the program's own rule (its switches, its command-line file) rather than
  // keeping a copy of it. Asked once the drives are up; null: the current
  // directory.
  std::function<std::string(Machine&)> dropFileDirectory;
};

// One emulated PC: its clock, DOS, devices and host bindings.
class Machine {
 public:
  explicit Machine(MachineSetup setup);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const { return config_; }
  Clock& clock() { return *clock_; }
  // The virtual clock, or null when the machine runs on the host clock.
  VirtualClock* virtualClock();
  dos::FileSystem& files() { return *files_; }
  dos::MemoryArena& memory() { return *memory_; }  // conventional memory
  Cpu& cpu() { return cpu_; }
  IoBus& io() { return io_; }

  // --- DOS services beyond files, and expanded memory ---
  dos::DriveData& driveData() { return driveData_; }  // 1Ch, 32h, 36h
  DosProcess& process() { return *process_; }         // EXEC, 4Dh, the disk transfer address
  // The LIM driver (INT 67h), or null when the machine file gives it no memory.
  ems::ExpandedMemory* ems() { return ems_.get(); }

  // --- screen, keyboard and console (bios/, host/ console) ---
  bios::TextScreen& screen() { return screen_; }
  bios::Keyboard& keyboard() { return keyboard_; }
  // INT 16h, AH=00h: idles until a key is in the buffer, then takes it.
  bios::KeyStroke WaitForKey();
  // Draws the screen in the host terminal now (nothing when headless).
  void FlushConsole();
  // Clears the host terminal and draws the whole screen (after a child ran).
  void RepaintConsole();
  // The host's keys have ended and the buffer holds none of them: no key
  // will ever come.
  bool LocalKeysEnded() const;

  // --- serial line (pic, uart, host/ line bindings) ---
  Pic& pic() { return pic_; }
  // The UART of COMn (1..4), or null when the machine has no such port.
  Uart* uart(int com);
  const BiosConfig& biosConfig() const { return biosConfig_; }
  // The connect speed the line's own description gives (DOOR32.SYS behind
  // `COMn = door32`): 0 for a local run. None for a line the machine file
  // binds itself, or a description that leaves the speed open (0 on a line
  // with a caller).
  std::optional<uint32_t> DescribedConnectSpeed(int com) const;
  // Puts a binding made by a test (a scripted caller) behind COMn; the port is
  // made, at its standard address, when the machine file has none.
  Uart& AttachLine(int com, std::unique_ptr<host::LineBinding> line,
                   UartType type = UartType::k16550A);
  // Takes pending hardware interrupts while the CPU's flag allows: after a
  // port write, when interrupts are enabled again, and from Idle.
  void DeliverInterrupts();

  // DOS services that are not about files.
  const std::string& commandTail() const { return commandTail_; }
  const std::string& programPath() const { return programPath_; }  // DOS path of the program file
  uint8_t dosMajor() const { return config_.dosMajor; }
  uint8_t dosMinor() const { return config_.dosMinor; }
  std::optional<std::string> Environment(std::string_view name) const;
  const std::vector<std::pair<std::string, std::string>>& environment() const {
    return config_.environment;
  }

  // One pass of every wait loop: devices are serviced, then on the host clock
  // the process sleeps until a descriptor is ready or the next tick; on a
  // virtual clock the simulation steps run and time moves one tick.
  void Idle();
  void AddIdleParticipant(IdleParticipant* participant);
  void RemoveIdleParticipant(IdleParticipant* participant);
  // Test hooks run on each virtual Idle pass before the clock moves.
  void AddSimulationStep(std::function<void()> step);

  // Background work for the time the machine waits with nothing to do, as
  // DOS let resident programs work in its idle call while it waited for a
  // key. Each call of `unit` does one bounded piece of the work and says
  // whether more remains; works run one after the other, in the order they
  // were added. A pass runs one unit, only when its devices moved nothing
  // and no child program runs (the child has the machine as under DOS), in
  // place of the sleep (on the host clock the waiting loop comes straight
  // back, and its next pass sees what came meanwhile) or before the virtual
  // clock moves its tick.
  void AddIdleWork(std::function<bool()> unit);
  bool IdleWorkPending() const { return !idleWork_.empty(); }

  // What a SIGHUP (the line dropped: true) or a SIGTERM or SIGINT (the
  // system stops the run: false) asks of the run, handed over from an idle
  // pass; the handler closes the run. Without one, those signals end the
  // process at once by the emergency path. Empty takes it away.
  void SetEndingHandler(std::function<void(bool lineDropped)> handler);

  // Waits the given milliseconds on the machine's clock, idling all the while.
  void Delay(uint32_t milliseconds);

  // Host state that must be put back even when the process dies of a signal
  // (terminal modes, modem lines). The functions must be async-signal-safe.
  // A machine on the host clock runs them when a kill or hang-up ends the
  // process; the fatal-signal guard runs them for a crash.
  using EmergencyCleanup = void (*)(void* context);
  void AddEmergencyCleanup(EmergencyCleanup cleanup, void* context);
  void RemoveEmergencyCleanup(void* context);
  // Runs every registered cleanup, last first; safe inside a signal handler.
  void RunEmergencyCleanups();

  // Lines for the host's standard error that the SysOp must see after the
  // door's screen is gone (why the door ended, what it ignored in a file).
  // They are written, each after "tandrel: ", once the console has put the
  // terminal back; a simulated machine only keeps them, for its test to read.
  void AddEndNotice(std::string line);
  const std::vector<std::string>& endNotices() const { return endNotices_; }

  // The exit-procedure chain and DOS termination.
  ExitProcedures& exitProcedures() { return exitProcedures_; }
  [[noreturn]] void Terminate(int exitCode);
  int exitCode = 0;
  std::optional<RuntimeError> runtimeError;

 private:
  // Services every participant; true when that took anything in (a key, or a
  // device that raised an interrupt) or a participant settled something.
  bool ServiceParticipants();
  void WaitOnHost();
  // One unit of the idle work, when any is waiting and may run now.
  bool RunIdleWork();

  MachineConfig config_;
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<dos::FileSystem> files_;
  std::unique_ptr<dos::MemoryArena> memory_ =
      std::make_unique<dos::MemoryArena>(config_.memoryKilobytes);
  Cpu cpu_;
  IoBus io_;
  // --- DOS services and expanded memory ---
  void StartDosServices();
  dos::DriveData driveData_{*files_};
  std::unique_ptr<DosProcess> process_;
  std::unique_ptr<ConsoleDevice> consoleDevice_;
  std::unique_ptr<ems::ExpandedMemory> ems_;
  std::unique_ptr<ems::EmsDevice> emsDevice_;
  // --- screen, keyboard and console members ---
  void StartConsole();
  host::ConsoleSetup ConsoleOnNamedTerminal();
  int consoleTerminalFd_ = -1;
  bios::TextScreen screen_;
  bios::Keyboard keyboard_;
  std::unique_ptr<host::Console> console_;  // after the screen: it draws it to the end
  // --- serial line members ---
  void BuildSerialLine();
  void DescribeDoor32Lines(const std::function<std::string(Machine&)>& dropFileDirectory);
  std::string Door32FileOf(const SerialPortSetup& setup, const std::string& dosDirectory) const;
  std::map<int, uint32_t> describedSpeeds_;  // COM number -> DOOR32.SYS's speed
  Uart& MakeSerialPort(const SerialPortSetup& setup, std::unique_ptr<host::LineBinding> line);
  void RunInterruptHandler(uint8_t vector);
  void AwaitCallers();
  void AwaitCaller(const SerialPortSetup& setup, host::LineBinding& line);
  bool EscapeTypedDuringWait();
  bool awaitingCallers_ = false;
  std::vector<int> awaitedPorts_;  // COM numbers whose caller has been waited for
  static void RestoreLineAfterCrash(void* line);
  BiosConfig biosConfig_{config_.ps2};
  Pic pic_;
  struct SerialPortSlot {
    int com = 0;
    std::unique_ptr<Uart> uart;
  };
  std::vector<SerialPortSlot> serialPorts_;
  bool deliveringInterrupts_ = false;
  uint64_t interruptsTaken_ = 0;
  std::string commandTail_;
  std::string programPath_;
  std::vector<IdleParticipant*> participants_;
  std::vector<std::function<void()>> simulationSteps_;
  std::vector<std::function<bool()>> idleWork_;
  void HandOverEndingSignal();
  std::function<void(bool)> endingHandler_;
  bool endingHandedOver_ = false;
  ExitProcedures exitProcedures_;
  std::vector<std::string> endNotices_;
  struct CleanupSlot {
    EmergencyCleanup cleanup = nullptr;
    void* context = nullptr;
  };
  static constexpr int kMaxCleanups = 16;
  CleanupSlot cleanups_[kMaxCleanups];
  // Last: its handlers are gone before the host state they put back is.
  std::unique_ptr<EndingSignalGuard> endingSignals_;
};

// argv joined with blanks; an argument that holds a blank is quoted again.
std::string BuildCommandTail(const std::vector<std::string>& arguments);

}  // namespace pc
