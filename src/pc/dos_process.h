#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

class Machine;
class Uart;
namespace host {
class LineBinding;
}

// A real-mode address as DOS hands it out.
struct FarPointer {
  uint16_t segment = 0;
  uint16_t offset = 0;
  friend bool operator==(const FarPointer&, const FarPointer&) = default;
};

// What a program started by EXEC is given.
struct ChildLaunch {
  std::string dosProgram;              // as EXEC was asked for it
  std::string hostProgram;             // the host executable it maps to
  std::vector<std::string> arguments;  // the command tail split at blanks
  std::string hostDirectory;           // the DOS current directory's host directory
  std::vector<std::string>
      environment;  // NAME=VALUE: the DOS environment and the named host variables
  // The caller's line, when the door's driver has let go of its port; null otherwise.
  host::LineBinding* line = nullptr;
  // What the caller sent that the port's UART still held: the child reads it
  // before anything more from the line.
  std::string heldInput;
  // The child's memory block (the largest free one), with the loader's image over it.
  uint16_t memorySegment = 0;
  std::span<uint8_t> memory;
};

// Stands in for the host program in tests; returns the DOS return code
// (termination kind in the high byte, exit code in the low byte).
using ScriptedProgram = std::function<uint16_t(const ChildLaunch&)>;

// The running program as DOS sees it: EXEC (4B00h) and the child's return
// code (4Dh), and the disk transfer address (1Ah, 2Fh).
class DosProcess {
 public:
  // The byte pattern the loader leaves over the child's memory block.
  static constexpr uint8_t kLoaderImage[] = {'M', 'Z', 0x90, 0x00, 0xCD, 0x21, 0xEB, 0xFE};

  explicit DosProcess(Machine& machine);

  // Loads and runs a program: 0, or a DOS error (2 not found, 8 too little
  // memory for the child, 11 not an executable, ...). The child gets the
  // largest free memory block; while it runs the door sleeps, and the
  // screen is put back and drawn afresh when it returns (ChildConsole). An
  // ending signal that came meanwhile went to the child and is raised again
  // for the door afterwards. A caller who goes while the child runs ends it
  // after the hang-up grace.
  uint16_t Exec(std::string_view program, std::string_view commandTail);
  // 4Dh: the last child's return code; read once, as DOS gives it.
  uint16_t TakeReturnCode();
  // Whether a program started by Exec runs now.
  bool ChildRunning() const { return childRunning_; }

  FarPointer diskTransferAddress() const { return diskTransferAddress_; }
  void SetDiskTransferAddress(FarPointer address) { diskTransferAddress_ = address; }

  // Runs every later EXEC through the given program instead of the host's.
  void RunScriptedChildren(ScriptedProgram program) { scripted_ = std::move(program); }
  // What a child writes on its standard error, shown as DOS shows a program's
  // screen output: on the local screen at the cursor, drawn in the terminal.
  // The door's own writes to the console handles come here too.
  void WriteConsole(std::string_view bytes);
  // How long a child has after a forwarded signal before it is killed.
  void SetKillGraceMilliseconds(int milliseconds) { killGraceMilliseconds_ = milliseconds; }
  // How long a child has after the caller's line went before it is hung up.
  void SetHangUpGraceMilliseconds(int milliseconds) { hangUpGraceMilliseconds_ = milliseconds; }

 private:
  uint16_t Launch(std::string_view program, std::string_view commandTail, ChildLaunch& launch);
  uint16_t RunOnHost(const ChildLaunch& launch, uint16_t& returnCode, int& forwardedSignal);
  Uart* ReleasedPort();
  std::vector<std::string> ChildEnvironment() const;

  Machine& machine_;
  FarPointer diskTransferAddress_;
  uint16_t returnCode_ = 0;
  bool childRunning_ = false;
  ScriptedProgram scripted_;
  int killGraceMilliseconds_ = 2000;
  int hangUpGraceMilliseconds_ = 3000;
};

// The command tail as a host program's arguments: split at blanks.
std::vector<std::string> SplitCommandTail(std::string_view tail);

}  // namespace pc
