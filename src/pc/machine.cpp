#include "pc/machine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "pc/console_device.h"
#include "pc/dos/ascii_case.h"
#include "pc/ems/ems_device.h"
#include "pc/ems/expanded_memory.h"
#include "pc/ending_signals.h"
#include "pc/host/console.h"
#include "pc/host/end_notices.h"
#include "pc/host/idle_participant.h"
#include "pc/program_end.h"
#include "pc/uart.h"

namespace pc {
namespace {

dos::FileSystemSetup FileSystemSetupFor(const MachineConfig& config,
                                        const std::string& hostCurrentDirectory) {
  dos::FileSystemSetup setup;
  for (const auto& [letter, root] : config.drives) setup.drives.push_back({letter, root});
  setup.floppyDrives = config.floppyDrives;
  setup.hostCurrentDirectory = hostCurrentDirectory;
  return setup;
}

std::string ProgramPathFor(dos::FileSystem& files, const std::string& configured,
                           const std::string& executablePath) {
  // A host path, as every DOS path may be: the door sees it as the drive
  // that maps it shows it, or as it is where none does.
  if (!configured.empty() && configured[0] == '/') {
    auto full = files.FullPath(configured);
    return full.ok() ? full.value : configured;
  }
  if (!configured.empty()) return configured;
  if (executablePath.empty()) return "C:\\TANDREL.EXE";
  // argv[0] may be a bare name found on the PATH; the kernel knows the real file.
  std::error_code ec;
  std::filesystem::path host = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) host = std::filesystem::absolute(executablePath, ec);
  auto dosPath = files.DosPathOf(host.parent_path().string());
  std::string directory = dosPath.ok() ? dosPath.value : "C:\\";
  if (directory.empty() || directory.back() != '\\') directory += '\\';
  return directory + "TANDREL.EXE";
}

// A drive whose root is not there would show the door an empty disk, and
// every file it looks for as missing.
void CheckDriveRoots(const MachineConfig& config) {
  for (const auto& [letter, root] : config.drives) {
    struct stat status;
    int failure = stat(root.c_str(), &status) != 0 ? errno : S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    if (failure == 0) continue;
    auto source = config.driveSources.find(letter);
    SettingSource where =
        source != config.driveSources.end() ? source->second : SettingSource{0, {letter}};
    throw MachineFileError(
        SettingMessage(config.fileName.empty() ? "machine file" : config.fileName, where,
                       "drive root " + root + " cannot be used: " + std::strerror(failure)));
  }
}

}  // namespace

std::string BuildCommandTail(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) {
    if (!tail.empty()) tail += ' ';
    bool needsQuotes =
        argument.find(' ') != std::string::npos && argument.find('"') == std::string::npos;
    if (!needsQuotes) {
      tail += argument;
      continue;
    }
    // Quote only the value so that "/C=D:\A B\X.CFG" becomes /C="D:\A B\X.CFG".
    size_t valueStart = 0;
    if (!argument.empty() && (argument[0] == '/' || argument[0] == '-')) {
      size_t separator = argument.find_first_of(":=");
      if (separator != std::string::npos && separator < argument.find(' ')) {
        valueStart = separator + 1;
      }
    }
    tail += argument.substr(0, valueStart) + '"' + argument.substr(valueStart) + '"';
  }
  return tail;
}

Machine::Machine(MachineSetup setup)
    : config_(std::move(setup.config)),
      clock_(setup.clock ? std::move(setup.clock) : std::make_unique<HostClock>()),
      files_(std::make_unique<dos::FileSystem>(
          FileSystemSetupFor(config_, setup.hostCurrentDirectory))),
      commandTail_(BuildCommandTail(setup.arguments)) {
  CheckDriveRoots(config_);
  programPath_ = ProgramPathFor(*files_, config_.programPath, setup.executablePath);
  // Before the console and the lines change host state, so that a kill at
  // any moment finds every cleanup they register.
  if (!clock_->IsVirtual()) endingSignals_ = std::make_unique<EndingSignalGuard>(*this);
  StartDosServices();
  DescribeDoor32Lines(setup.dropFileDirectory);
  // The lines first: one the host cannot give stops the run before the
  // console has touched the terminal.
  BuildSerialLine();
  StartConsole();
}

Machine::~Machine() {
  // The console goes first: the notices come below the restored terminal,
  // where the shell's prompt will follow them.
  if (console_) RemoveIdleParticipant(console_.get());
  console_.reset();
  if (consoleTerminalFd_ >= 0) close(consoleTerminalFd_);
  if (!clock_->IsVirtual()) host::WriteEndNotices(endNotices_);
}

void Machine::AddEndNotice(std::string line) {
  endNotices_.push_back(std::move(line));
}

VirtualClock* Machine::virtualClock() {
  return clock_->IsVirtual() ? static_cast<VirtualClock*>(clock_.get()) : nullptr;
}

std::optional<std::string> Machine::Environment(std::string_view name) const {
  for (const auto& [key, value] : config_.environment) {
    if (AsciiEqualIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

void Machine::AddIdleParticipant(IdleParticipant* participant) {
  participants_.push_back(participant);
}

void Machine::RemoveIdleParticipant(IdleParticipant* participant) {
  std::erase(participants_, participant);
}

void Machine::AddSimulationStep(std::function<void()> step) {
  simulationSteps_.push_back(std::move(step));
}

void Machine::AddIdleWork(std::function<bool()> unit) {
  idleWork_.push_back(std::move(unit));
}

bool Machine::RunIdleWork() {
  if (idleWork_.empty() || process_->ChildRunning()) return false;
  for (IdleParticipant* participant : participants_) {
    if (participant->HoldsIdleWork()) return false;
  }
  // Taken out while it runs: a unit may add work of its own.
  std::function<bool()> unit = std::move(idleWork_.front());
  idleWork_.erase(idleWork_.begin());
  if (unit()) idleWork_.insert(idleWork_.begin(), std::move(unit));
  return true;
}

bool Machine::ServiceParticipants() {
  uint64_t interrupts = interruptsTaken_;
  size_t freeKeySlots = keyboard_.FreeSlots();
  // A participant may remove itself while being serviced.
  std::vector<IdleParticipant*> snapshot = participants_;
  bool settled = false;
  for (IdleParticipant* participant : snapshot) {
    if (std::find(participants_.begin(), participants_.end(), participant) != participants_.end()) {
      participant->Service();
      settled |= participant->Settled();
    }
  }
  return settled || interruptsTaken_ != interrupts || keyboard_.FreeSlots() < freeKeySlots;
}

void Machine::WaitOnHost() {
  std::vector<pollfd> fds;
  for (IdleParticipant* participant : participants_) participant->AddPollDescriptors(fds);
  int timeout = std::clamp(clock_->MillisecondsToNextTick(), 1, 55);
  poll(fds.data(), fds.size(), timeout);
}

void Machine::SetEndingHandler(std::function<void(bool)> handler) {
  endingHandler_ = std::move(handler);
  if (endingSignals_ && endingSignals_->active()) {
    EndingSignalGuard::SetGraceful(static_cast<bool>(endingHandler_));
  }
}

void Machine::HandOverEndingSignal() {
  if (endingHandedOver_ || !endingHandler_ || !endingSignals_) return;
  int signal = EndingSignalGuard::PendingSignal();
  if (signal == 0) return;
  endingHandedOver_ = true;
  endingHandler_(signal == SIGHUP);
}

void Machine::Idle() {
  HandOverEndingSignal();
  bool changed = ServiceParticipants();
  if (VirtualClock* virtualTime = virtualClock()) {
    for (size_t i = 0; i < simulationSteps_.size(); ++i) simulationSteps_[i]();
    if (!changed) RunIdleWork();
    virtualTime->AdvanceTicks(1);
  } else {
    // What came in (or a transmitter that ran empty) is for the waiting loop
    // to look at now: a quick answer must not wait out the rest of a tick.
    if (changed) return;
    if (RunIdleWork()) return;
    WaitOnHost();
  }
  ServiceParticipants();
}

void Machine::Delay(uint32_t milliseconds) {
  uint64_t ticks = TicksIn(milliseconds);
  uint32_t start = clock_->Ticks();
  while (TicksSince(start, clock_->Ticks()) < ticks) Idle();
}

void Machine::AddEmergencyCleanup(EmergencyCleanup cleanup, void* context) {
  for (CleanupSlot& slot : cleanups_) {
    if (slot.cleanup == nullptr) {
      slot.context = context;
      slot.cleanup = cleanup;
      return;
    }
  }
  // The slots are fixed so that a signal handler can walk them; a cleanup
  // that found none would leave host state unrestored after a crash.
  throw std::out_of_range("no slot left for an emergency cleanup");
}

void Machine::RemoveEmergencyCleanup(void* context) {
  for (CleanupSlot& slot : cleanups_) {
    if (slot.context == context) slot = CleanupSlot{};
  }
}

void Machine::RunEmergencyCleanups() {
  for (int i = kMaxCleanups - 1; i >= 0; --i) {
    CleanupSlot slot = cleanups_[i];
    cleanups_[i] = CleanupSlot{};
    if (slot.cleanup != nullptr) slot.cleanup(slot.context);
  }
}

void Machine::Terminate(int code) {
  exitCode = code;
  throw ProgramTerminated{code};
}

// --- screen, keyboard and console ---

void Machine::StartConsole() {
  // A simulated machine keeps its screen and keyboard to itself: its keys
  // come from the test, never from the host.
  if (clock_->IsVirtual()) return;
  bool standardInputIsLine = false;
  bool standardOutputIsLine = false;
  for (const SerialPortSetup& port : config_.serial) {
    std::string binding = port.binding;
    std::erase(binding, ' ');
    if (binding == "fd0" || binding == "fd0telnet" || binding == "stdio") {
      standardInputIsLine = true;
    }
    if (binding == "stdio") standardOutputIsLine = true;
  }
  host::ConsoleSetup setup = host::ConsoleSetupFor(config_.consoleMode, standardInputIsLine);
  // The caller's stream never gets a console byte.
  if (standardOutputIsLine) setup = host::ConsoleSetup{};
  if (!config_.consoleTerminal.empty()) setup = ConsoleOnNamedTerminal();
  if (setup.inputFd < 0 && setup.outputFd < 0) return;
  console_ = std::make_unique<host::Console>(screen_, keyboard_, setup);
  AddIdleParticipant(console_.get());
  AddEmergencyCleanup(&host::TerminalMode::EmergencyRestore,
                      host::TerminalMode::EmergencyContext());
}

// [console] terminal: a terminal the SysOp attaches to (a pty link, a
// virtual console), for a run whose standard input and output are the
// caller's.
host::ConsoleSetup Machine::ConsoleOnNamedTerminal() {
  consoleTerminalFd_ = open(config_.consoleTerminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (consoleTerminalFd_ < 0 || !isatty(consoleTerminalFd_)) {
    int failure = consoleTerminalFd_ < 0 ? errno : ENOTTY;
    if (consoleTerminalFd_ >= 0) close(consoleTerminalFd_);
    consoleTerminalFd_ = -1;
    throw MachineFileError(SettingMessage(
        config_.fileName.empty() ? "machine file" : config_.fileName, config_.consoleTerminalSource,
        "cannot use " + config_.consoleTerminal + ": " + std::strerror(failure)));
  }
  host::ConsoleSetup setup;
  setup.inputFd = consoleTerminalFd_;
  setup.rawMode = true;
  if (config_.consoleMode != ConsoleMode::kHeadless) setup.outputFd = consoleTerminalFd_;
  return setup;
}

bios::KeyStroke Machine::WaitForKey() {
  while (!keyboard_.KeyAvailable()) Idle();
  return keyboard_.ReadKey();
}

bool Machine::LocalKeysEnded() const {
  return console_ && console_->KeysEnded() && !keyboard_.KeyAvailable();
}

void Machine::FlushConsole() {
  if (console_) console_->Flush();
}

void Machine::RepaintConsole() {
  if (console_) console_->Repaint();
}

// --- DOS services and expanded memory ---

void Machine::StartDosServices() {
  process_ = std::make_unique<DosProcess>(*this);
  consoleDevice_ = std::make_unique<ConsoleDevice>(
      [this](std::string_view bytes) { process_->WriteConsole(bytes); });
  files_->AttachStandardHandle(1, *consoleDevice_);
  files_->AttachStandardHandle(2, *consoleDevice_);
  files_->AddDevice(*consoleDevice_);  // CON, in every directory
  if (config_.emsKilobytes == 0) return;
  ems_ = std::make_unique<ems::ExpandedMemory>(config_.emsKilobytes);
  emsDevice_ = std::make_unique<ems::EmsDevice>();
  files_->AddDevice(*emsDevice_);
}

}  // namespace pc
