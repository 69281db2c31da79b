#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "format/heap.h"
#include "pc/machine.h"
#include "transfer/exec_command.h"
#include "transfer/executor.h"

namespace pc {
class EmergencyFileRemoval;
}

namespace transfer {

// The door's executor. ExecSwapped moves the door's image from
// firstSwappedByte to the heap top out to EMS pages or the swap file,
// shrinks the door's memory block to the resident part, runs the child in
// the memory so freed and brings the image back; ExecInPlace gives the
// child only what lies above the heap top. The executor installs ReleaseSwap
// among the machine's exit procedures, and a swap file is removed by the
// machine's emergency cleanups too when a signal or a crash ends the door.
class SwapExecutor final : public Executor {
 public:
  // The resident part, from the program segment prefix: the prefix, the
  // program's entry code and the executor's own resident code and data.
  static constexpr uint32_t kPrefixBytes = 256;
  static constexpr uint32_t kEntryCodeBytes = 224;
  static constexpr uint32_t kResidentCodeBytes = 3820;
  static constexpr uint32_t kFirstSwappedOffset =
      kPrefixBytes + kEntryCodeBytes + kResidentCodeBytes;
  // ExecInPlace refuses to run a child with less free memory than this.
  static constexpr int32_t kLeastInPlaceParagraphs = 1250;

  // heapTop gives the linear address past the last byte of the door's heap in use.
  SwapExecutor(pc::Machine& machine, std::function<uint32_t()> heapTop);
  ~SwapExecutor() override;
  SwapExecutor(const SwapExecutor&) = delete;
  SwapExecutor& operator=(const SwapExecutor&) = delete;

  int16_t ExecSwapped(std::string_view command, bool useShell, const ExecStageHook& hook,
                      std::string_view swapFileName) override;
  int16_t ExecInPlace(std::string_view command, bool useShell, const ExecStageHook& hook) override;
  uint16_t ChildReturnCode() override;
  const SwapState& swapState() const override { return state_; }
  void SetInPlaceReportMemory(bool on) override { inPlaceReportMemory_ = on; }

  // Claims the swap target for the image up to lastByte (a linear address):
  // EMS pages when the driver is there and has them, else the swap file.
  bool PrepareSwap(uint32_t lastByte, std::string_view swapFileName);
  // Gives back the EMS pages, or closes and deletes the swap file.
  void ReleaseSwap();

  // Linear address of the first byte that leaves memory.
  uint32_t firstSwappedByte() const;
  bool progressTexts() const { return progress_; }

 private:
  struct Resident;
  uint16_t RunResident(const ExecCommand& command);
  bool SwapOut(std::span<uint8_t> image);
  void SwapIn(std::span<uint8_t> image);
  void Progress(std::string_view bytes);
  bool PrepareEms();
  bool PrepareSwapFile(std::string_view name);
  ExecCommand Split(std::string_view command, bool useShell) const;
  uint32_t HeapEnd() const;

  pc::Machine& machine_;
  std::function<uint32_t()> heapTop_;
  SwapState state_;
  bool progress_ = true;
  bool reportMemory_ = true;  // set at start-up: stage 1 also when a command is given
  bool inPlaceReportMemory_ = false;
  std::unique_ptr<pc::EmergencyFileRemoval> swapFileRemoval_;
  std::shared_ptr<SwapExecutor*> self_;
};

// The executor for the door on this machine, its heap a region of the
// program's memory block; installs its exit procedure now, so make it after
// the procedures that must run after it (the error reporter, the serial driver).
std::unique_ptr<Executor> MakeSwapExecutor(pc::Machine& machine, format::Heap& heap);

}  // namespace transfer
