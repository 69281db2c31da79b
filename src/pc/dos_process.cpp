/*
 * Runs a child program for DOS EXEC and keeps its return code until it is read. Exec drives the
 * sequence: Launch checks the program and fills a ChildLaunch, a memory block is claimed and
 * painted, the UART's waiting bytes are taken, and then either the scripted program or RunOnHost
 * runs. Checks that can refuse the start come before the UART is drained, because reading its
 * bytes removes them. Afterwards the block is freed and the console repainted, whether or not the
 * child started.
 */
#include "pc/dos_process.h"

#include "pc/host/line_binding.h"
#include "pc/uart.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "pc/child_console.h"
#include "pc/child_line_relay.h"
#include "pc/child_process.h"
#include "pc/dos/host_errors.h"
#include "pc/machine.h"

namespace pc {
namespace {

// A paragraph is 16 bytes, so 1024 / 16 = 64 of them make a kilobyte.
constexpr uint32_t kParagraphsPerKilobyte = 64;
constexpr uint16_t kDataRegister = 0;
constexpr uint16_t kLineControlRegister = 3;
constexpr uint16_t kLineStatusRegister = 5;
constexpr uint8_t kDivisorLatchAccess = 0x80;
constexpr uint8_t kDataReady = 0x01;
// More than any UART's receive FIFO holds: a guard, not a limit.
constexpr int kMostHeldBytes = 64;
constexpr const char* kMachineVariable = "TANDREL_MACHINE";

// The regular-file test matters because on a directory X_OK means search permission, which would
// pass.
bool IsHostExecutable(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

uint16_t DosErrorOfStart(int error) {
  return error == ENOEXEC ? uint16_t{dos::kInvalidFormat} : dos::DosErrorFromErrno(error);
}

// What the caller sent that the UART received and nobody read: as the
// child would find it waiting in the receive buffer on a PC.
std::string TakeHeldInput(Uart& uart) {
  std::string held;
  // With the divisor latch selected, offset 0 reads the baud rate divisor instead of received
  // bytes, so nothing is taken.
  if (uart.ReadPort(kLineControlRegister) & kDivisorLatchAccess) return held;
  // Each data read removes a byte from the UART, so the status is asked again before the next one.
  for (int i = 0; i < kMostHeldBytes && (uart.ReadPort(kLineStatusRegister) & kDataReady); ++i) {
    held += static_cast<char>(uart.ReadPort(kDataRegister));
  }
  return held;
}

// Replaces entries of the same name, so the value set last is the one the child sees. The prefix
// includes the equals sign: setting PATH leaves PATHEXT alone.
void SetVariable(std::vector<std::string>& environment, const std::string& name,
                 const std::string& value) {
  std::string prefix = name + "=";
  std::erase_if(environment, [&](const std::string& entry) { return entry.starts_with(prefix); });
  environment.push_back(prefix + value);
}

}  // namespace

// Cuts the tail at the first carriage return, then collects runs of characters between spaces and
// tabs; quotes have no special meaning. From " /N  1\rX" the cut leaves " /N  1", the first pass
// takes "/N" from 1 to 3, and the second takes "1" from 5 to the end at 6. A blank tail gives no
// arguments.
std::vector<std::string> SplitCommandTail(std::string_view tail) {
  std::vector<std::string> arguments;
  size_t end = tail.find('\r');
  if (end != std::string_view::npos) tail = tail.substr(0, end);
  size_t position = 0;
  while (position < tail.size()) {
    size_t start = tail.find_first_not_of(" \t", position);
    if (start == std::string_view::npos) break;
    size_t stop = tail.find_first_of(" \t", start);
    if (stop == std::string_view::npos) stop = tail.size();
    arguments.emplace_back(tail.substr(start, stop - start));
    position = stop;
  }
  return arguments;
}

DosProcess::DosProcess(Machine& machine) : machine_(machine) {
  // DOS points the disk transfer address into the program segment prefix.
  diskTransferAddress_ = {machine_.memory().programSegment(), 0x80};
}

uint16_t DosProcess::TakeReturnCode() {
  uint16_t code = returnCode_;
  returnCode_ = 0;
  return code;
}

void DosProcess::WriteConsole(std::string_view bytes) {
  machine_.screen().WriteTeletype(bytes);
  machine_.FlushConsole();
}

// The lowest-numbered COM port wins when several qualify. Carrier must still be up, so a caller
// who has hung up leaves the child without a line.
Uart* DosProcess::ReleasedPort() {
  for (int com = 1; com <= 4; ++com) {
    Uart* uart = machine_.uart(com);
    if (uart != nullptr && uart->Released() && uart->line().Inputs().dcd) return uart;
  }
  return nullptr;
}

// Order decides precedence: configured host variables replace DOS ones of the same name, and the
// machine file replaces both. Host variables that are not set are skipped.
std::vector<std::string> DosProcess::ChildEnvironment() const {
  std::vector<std::string> environment;
  for (const auto& [name, value] : machine_.environment()) SetVariable(environment, name, value);
  for (const std::string& name : machine_.config().execHostVariables) {
    if (const char* value = std::getenv(name.c_str())) SetVariable(environment, name, value);
  }
  // The child maps DOS paths through the same machine file, from its own directory.
  if (const char* machineFile = std::getenv(kMachineVariable); machineFile && *machineFile) {
    // Passing an error code makes absolute report failure through it instead of throwing.
    std::error_code ignored;
    SetVariable(environment, kMachineVariable,
                std::filesystem::absolute(machineFile, ignored).string());
  }
  return environment;
}

uint16_t DosProcess::Launch(std::string_view program, std::string_view commandTail,
                            ChildLaunch& launch) {
  dos::FileSystem& files = machine_.files();
  auto attributes = files.GetAttributes(program);
  if (!attributes.ok()) return attributes.error;
  // These entries exist but cannot be run, so they are reported as if the name were not there.
  if (attributes.value & (dos::kDirectory | dos::kVolumeLabel)) return dos::kFileNotFound;
  auto hostProgram = files.HostPath(program);
  if (!hostProgram.ok()) return hostProgram.error;
  if (!IsHostExecutable(hostProgram.value)) return dos::kInvalidFormat;

  char drive = files.CurrentDrive();
  auto current = files.CurrentDirectory(drive);
  // With drive C and current directory GAMES this maps "C:\GAMES"; if the current directory cannot
  // be read, the drive's root is mapped instead.
  auto directory =
      files.HostPath(std::string(1, drive) + ":\\" + (current.ok() ? current.value : ""));

  launch.dosProgram = std::string(program);
  launch.hostProgram = hostProgram.value;
  launch.arguments = SplitCommandTail(commandTail);
  launch.hostDirectory = directory.ok() ? directory.value : std::string();
  launch.environment = ChildEnvironment();
  if (Uart* port = ReleasedPort()) launch.line = &port->line();
  return dos::kOk;
}

// Writes returnCode and forwardedSignal only when the child started; on an error the caller's
// values stay as they were.
uint16_t DosProcess::RunOnHost(const ChildLaunch& launch, uint16_t& returnCode,
                               int& forwardedSignal) {
  HostChildSetup setup;
  setup.program = launch.hostProgram;
  setup.arguments = launch.arguments;
  setup.directory = launch.hostDirectory;
  setup.environment = launch.environment;
  // Declared outside the branch because setup keeps a pointer to it, which must stay valid until
  // RunHostChild returns.
  std::optional<ChildLineRelay> relay;
  if (launch.line != nullptr) {
    relay.emplace(*launch.line, launch.heldInput);
    if (!relay->Open()) return DosErrorOfStart(errno);
    setup.lineRelay = &*relay;
  }
  setup.consoleOutput = [this](std::string_view bytes) { WriteConsole(bytes); };
  setup.killGraceMilliseconds = killGraceMilliseconds_;
  setup.hangUpGraceMilliseconds = hangUpGraceMilliseconds_;
  HostChildResult result = RunHostChild(setup);
  if (result.startError != 0) return DosErrorOfStart(result.startError);
  returnCode = DosReturnCodeOf(result.waitStatus);
  forwardedSignal = result.forwardedSignal;
  return dos::kOk;
}

uint16_t DosProcess::Exec(std::string_view program, std::string_view commandTail) {
  ChildLaunch launch;
  if (uint16_t error = Launch(program, commandTail, launch); error != dos::kOk) return error;

  dos::MemoryArena& arena = machine_.memory();
  uint16_t largest = arena.LargestFree();
  // A configured 64 KB asks for 64 * 64 = 4096 paragraphs. The separate zero test refuses a full
  // arena even when the configured minimum is 0.
  if (largest == 0 || largest < machine_.config().execKilobytes * kParagraphsPerKilobyte) {
    return dos::kInsufficientMemory;
  }
  auto block = arena.Allocate(largest);
  if (!block.ok()) return block.error;
  launch.memorySegment = block.value;
  launch.memory = arena.Block(block.value);
  for (size_t i = 0; i < launch.memory.size(); ++i) {
    // The eight-byte pattern repeats over the block: offsets 0 and 8 get 'M', offset 9 gets 'Z'.
    launch.memory[i] = kLoaderImage[i % sizeof kLoaderImage];
  }

  // Taken only now: a program that cannot run leaves them for the door.
  if (Uart* port = ReleasedPort()) launch.heldInput = TakeHeldInput(*port);
  uint16_t returnCode = 0;
  uint16_t error = dos::kOk;
  int forwardedSignal = 0;
  {
    // This scope ends before the block is freed and the console repainted. Its objects go in
    // reverse order: the running flag is cleared first, then the ChildConsole is destroyed.
    ChildConsole console(machine_.screen());
    // Clearing the flag in a destructor keeps ChildRunning right even if the scripted program
    // throws.
    struct Running {
      bool& flag;
      explicit Running(bool& running) : flag(running) { flag = true; }
      ~Running() { flag = false; }
    } running(childRunning_);
    if (scripted_) {
      returnCode = scripted_(launch);
    } else {
      error = RunOnHost(launch, returnCode, forwardedSignal);
    }
  }
  arena.Free(block.value);
  machine_.RepaintConsole();
  if (error != dos::kOk) return error;
  // Reached only after a successful run, so a failed EXEC leaves an earlier unread return code in
  // place.
  returnCode_ = returnCode;
  // The door's own handling of the signal (whatever is installed now) takes
  // it as if it came now: the caller swaps back in before that handling acts.
  if (forwardedSignal != 0) raise(forwardedSignal);
  return dos::kOk;
}

}  // namespace pc
