/*
 * Frees conventional memory for a child program by copying the door's own image to EMS pages or a
 * disk file, and puts it back when the child ends. ExecSwapped claims the target, RunResident
 * swaps out, runs the child and swaps in, and ReleaseSwap gives the target up. Between them state_
 * carries the byte count, the handles and the flag that tells which target is held. ExecInPlace
 * needs no target: it shrinks the door's block to the heap in use and restores its size
 * afterwards.
 */
#include "transfer/swap_executor.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "pc/emergency_file_removal.h"
#include "pc/ems/expanded_memory.h"
#include "transfer/drive_class.h"
#include "transfer/ems_presence.h"
#include "transfer/swap_image.h"

namespace transfer {
namespace {

constexpr uint32_t kParagraph = 16;
constexpr pc::dos::Handle kConsoleHandle = 2;
constexpr uint8_t kHiddenSystem = pc::dos::kHidden | pc::dos::kSystem;
// Read/write, deny all sharing, not inherited by the child.
constexpr uint8_t kSwapFileMode = 0x92;
constexpr uint8_t kCtrlBreakVector = 0x1B;
constexpr uint8_t kCtrlCVector = 0x23;
constexpr uint16_t kStackParagraphs = 240;  // what the child's own start-up takes first
constexpr size_t kMostSwapFileName = 79;

constexpr std::string_view kSwappingOut = "Swapping out...";
constexpr std::string_view kClearSwappingOut = "\r               \r";
constexpr std::string_view kSwappingIn = "\r\nSwapping in...";
constexpr std::string_view kClearSwappingIn = "\r              \r";

// The kilobytes a stage-1 hook is told, from free paragraphs, in 16-bit arithmetic.
uint16_t KilobytesForChild(uint32_t paragraphs) {
  // A kilobyte is 64 paragraphs, hence the shift by 6: 20,240 free paragraphs less 240 leave
  // 20,000, and 20,000 >> 6 is 312.
  return static_cast<uint16_t>(static_cast<uint16_t>(paragraphs - kStackParagraphs) >> 6);
}

void Call(const ExecStageHook& hook, uint8_t stage, uint16_t value) {
  if (hook) hook(stage, value);
}

}  // namespace

// What the resident sequence keeps below firstSwappedByte while the child runs.
struct SwapExecutor::Resident {
  pc::InterruptHandler ctrlBreak;
  pc::InterruptHandler ctrlC;
  pc::FarPointer diskTransferAddress;
  uint16_t blockParagraphs = 0;
  int cursorRow = 0;
  int cursorColumn = 0;
};

SwapExecutor::SwapExecutor(pc::Machine& machine, std::function<uint32_t()> heapTop)
    : machine_(machine),
      heapTop_(std::move(heapTop)),
      swapFileRemoval_(std::make_unique<pc::EmergencyFileRemoval>(machine)),
      self_(std::make_shared<SwapExecutor*>(this)) {
  // The exit procedure may outlive the executor, so it holds a weak reference: once self_ is gone
  // the lock fails and nothing is touched.
  std::weak_ptr<SwapExecutor*> self = self_;
  machine_.exitProcedures().Install([self] {
    if (auto alive = self.lock()) (*alive)->ReleaseSwap();
  });
}

SwapExecutor::~SwapExecutor() {
  ReleaseSwap();
}

uint32_t SwapExecutor::firstSwappedByte() const {
  // Paragraphs become linear bytes: a program segment of 0x1000 starts at 65,536, and the 4,300
  // resident bytes put the first swapped byte at 69,836.
  return uint32_t{machine_.memory().programSegment()} * kParagraph + kFirstSwappedOffset;
}

// The end of the door's whole memory block, not of the heap in use: segment 0x1000 with 0x8000
// paragraphs ends at 0x90000.
uint32_t SwapExecutor::HeapEnd() const {
  pc::dos::MemoryArena& memory = machine_.memory();
  uint16_t program = memory.programSegment();
  return (uint32_t{program} + memory.BlockParagraphs(program)) * kParagraph;
}

ExecCommand SwapExecutor::Split(std::string_view command, bool useShell) const {
  return SplitCommand(command, useShell, machine_.Environment("COMSPEC"));
}

uint16_t SwapExecutor::ChildReturnCode() {
  return machine_.process().TakeReturnCode();
}

void SwapExecutor::Progress(std::string_view bytes) {
  if (!progress_) return;
  machine_.files().Write(kConsoleHandle,
                         std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// --- claiming and giving back the swap target ---

bool SwapExecutor::PrepareSwap(uint32_t lastByte, std::string_view swapFileName) {
  // A target still held must go through ReleaseSwap first, or a new claim would overwrite its
  // handle.
  if (state_.emsActive || state_.diskActive) return false;
  // The subtraction is signed and 64 bits wide, so a last byte below the resident part gives a
  // negative size to refuse, not a huge one.
  int64_t bytes = int64_t{lastByte} - int64_t{firstSwappedByte()};
  if (bytes <= 0) return false;
  state_.bytesToSwap = static_cast<int32_t>(bytes);
  if (PrepareEms()) return true;
  return PrepareSwapFile(swapFileName);
}

bool SwapExecutor::PrepareEms() {
  pc::ems::ExpandedMemory* ems = machine_.ems();
  if (ems == nullptr || !EmsDriverPresent(machine_)) return false;
  auto frame = ems->PageFrameSegment();
  if (!frame.ok() || frame.value == 0) return false;
  // Rounded up to whole pages: with EMS's 16,384-byte pages, an image of 100,000 bytes takes 7,
  // since 6 hold only 98,304.
  uint32_t pages = (uint32_t(state_.bytesToSwap) + pc::ems::ExpandedMemory::kPageBytes - 1) /
                   pc::ems::ExpandedMemory::kPageBytes;
  auto handle = ems->Allocate(static_cast<uint16_t>(std::min<uint32_t>(pages, 0xFFFF)));
  if (!handle.ok()) return false;
  state_.emsHandle = handle.value;
  state_.emsFrameSegment = frame.value;
  state_.emsActive = true;
  progress_ = false;
  return true;
}

bool SwapExecutor::PrepareSwapFile(std::string_view name) {
  if (name.empty()) return false;
  // The cut also bounds the copy into state_.swapFileName further down.
  name = name.substr(0, kMostSwapFileName);
  pc::dos::FileSystem& files = machine_.files();
  char drive = name.size() > 1 && name[1] == ':'
                   ? static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])))
                   : files.CurrentDrive();
  if (IsDisketteClass(DriveClassOf(machine_, drive))) return false;
  auto space = machine_.driveData().FreeSpace(drive);
  // Space is checked before the file is made, and must exceed the image; an exact fit is refused.
  if (!space.ok() || space.value.FreeBytes() <= uint64_t(state_.bytesToSwap)) return false;
  files.SetAttributes(name, 0);
  auto created = files.Create(name, kHiddenSystem);
  if (!created.ok()) return false;
  pc::dos::Handle handle = created.value;
  // Creating a file gives no say over sharing, so from DOS 3 on, where sharing modes exist, it is
  // closed and opened again with one.
  if (machine_.dosMajor() >= 3) {
    files.Close(handle);
    auto reopened = files.Open(name, kSwapFileMode);
    if (!reopened.ok()) {
      // Ours, just made: it must not stay behind.
      files.SetAttributes(name, 0);
      files.Delete(name);
      return false;
    }
    handle = reopened.value;
  }
  state_.swapFileHandle = handle;
  std::memset(state_.swapFileName, 0, sizeof state_.swapFileName);
  std::memcpy(state_.swapFileName, name.data(), name.size());
  state_.diskActive = true;
  auto host = files.HostPath(name);
  // Without a host path the emergency removal stays unarmed, but the swap goes ahead and
  // ReleaseSwap still deletes the file by its DOS name.
  if (host.ok()) swapFileRemoval_->Arm(host.value);
  return true;
}

// Called after a swapped run, from the destructor and from the exit procedure; the active flags
// turn a repeated call into a no-op.
void SwapExecutor::ReleaseSwap() {
  if (state_.emsActive) {
    if (pc::ems::ExpandedMemory* ems = machine_.ems()) ems->Deallocate(state_.emsHandle);
    state_.emsActive = false;
  }
  if (state_.diskActive) {
    pc::dos::FileSystem& files = machine_.files();
    files.Close(state_.swapFileHandle);
    files.SetAttributes(state_.swapFileName, 0);
    files.Delete(state_.swapFileName);
    swapFileRemoval_->Disarm();
    state_.diskActive = false;
  }
}

// --- the executors ---

int16_t SwapExecutor::ExecSwapped(std::string_view command, bool useShell,
                                  const ExecStageHook& hook, std::string_view swapFileName) {
  // Returns before any hook stage, so a hook has nothing to undo after -5.
  if (!PrepareSwap(heapTop_(), swapFileName)) return -5;
  ExecCommand split = Split(command, useShell);
  Call(hook, 0, 0);
  if (command.empty() || reportMemory_) {
    uint32_t paragraphs = (HeapEnd() - firstSwappedByte()) / kParagraph - 1;
    Call(hook, 1, KilobytesForChild(paragraphs));
  }
  uint16_t error = RunResident(split);
  // Stage 2 is left out only when an empty command ran without error; stage 3 follows either way.
  if (!command.empty() || error != 0) Call(hook, 2, 0);
  Call(hook, 3, 0);
  ReleaseSwap();
  return static_cast<int16_t>(error);
}

int16_t SwapExecutor::ExecInPlace(std::string_view command, bool useShell,
                                  const ExecStageHook& hook) {
  pc::dos::MemoryArena& memory = machine_.memory();
  uint16_t program = memory.programSegment();
  uint16_t blockParagraphs = memory.BlockParagraphs(program);
  int64_t free = (int64_t{HeapEnd()} - int64_t{heapTop_()}) / kParagraph - 1;
  if (free > 0 && free < kLeastInPlaceParagraphs) return -4;
  // With the block of 0x8000 paragraphs ending at 0x90000 and the heap top at 0x50000, free is
  // 16,384 - 1 = 16,383 and the door keeps 16,385 paragraphs.
  int64_t newSize = int64_t{blockParagraphs} - free;
  if (newSize <= 0 || newSize > 0xFFFF ||
      memory.Resize(program, static_cast<uint16_t>(newSize)) != pc::dos::kOk) {
    return -2;
  }
  ExecCommand split = CutForExecBlock(Split(command, useShell));
  Call(hook, 0, 0);
  if (command.empty() || inPlaceReportMemory_) Call(hook, 1, KilobytesForChild(uint32_t(free)));
  pc::DosProcess& process = machine_.process();
  pc::FarPointer transferAddress = process.diskTransferAddress();
  uint16_t error = process.Exec(split.program, split.parameters);
  process.SetDiskTransferAddress(transferAddress);
  // The child has already run here, yet -3 skips stages 2 and 3, so a hook cannot count on them to
  // close what stage 0 opened.
  if (memory.Resize(program, blockParagraphs) != pc::dos::kOk) return -3;
  if (!command.empty() || error != 0) Call(hook, 2, 0);
  Call(hook, 3, 0);
  return static_cast<int16_t>(error);
}

// --- the resident sequence ---

uint16_t SwapExecutor::RunResident(const ExecCommand& command) {
  pc::Cpu& cpu = machine_.cpu();
  pc::DosProcess& process = machine_.process();
  pc::dos::MemoryArena& memory = machine_.memory();
  uint16_t program = memory.programSegment();
  Resident resident;
  // Stays the answer when the swap-out or the shrinking fails, so the caller gets a DOS error and
  // no child has run.
  uint16_t result = pc::dos::kInvalidFunction;
  // Ctrl-Break and Ctrl-C do nothing while the door is out.
  resident.ctrlBreak = cpu.GetVector(kCtrlBreakVector);
  resident.ctrlC = cpu.GetVector(kCtrlCVector);
  pc::InterruptHandler interruptReturn = [] {};
  cpu.SetVector(kCtrlBreakVector, interruptReturn);
  cpu.SetVector(kCtrlCVector, interruptReturn);

  std::span<uint8_t> image =
      memory.bytes().subspan(firstSwappedByte(), uint32_t(state_.bytesToSwap));
  Progress(kSwappingOut);
  bool swappedOut = SwapOut(image);
  if (swappedOut) {
    Progress(kClearSwappingOut);
    resident.diskTransferAddress = process.diskTransferAddress();
    resident.blockParagraphs = memory.BlockParagraphs(program);
    // Rounded up, 4,300 resident bytes need 269 paragraphs; 268 would hold 4,288 and give the last
    // 12 bytes to the child.
    uint16_t residentParagraphs = (kFirstSwappedOffset + kParagraph - 1) / kParagraph;
    if (memory.Resize(program, residentParagraphs) == pc::dos::kOk) {
      ExecCommand cut = CutForExecBlock(command);
      result = process.Exec(cut.program, cut.parameters);
      // The image can no longer come back: nothing else is possible.
      if (memory.Resize(program, resident.blockParagraphs) != pc::dos::kOk) machine_.Terminate(1);
    }
    process.SetDiskTransferAddress(resident.diskTransferAddress);
    // Set again in case the child changed the vectors: a break during the swap-in must not reach a
    // handler while the image is incomplete.
    cpu.SetVector(kCtrlBreakVector, interruptReturn);
    cpu.SetVector(kCtrlCVector, interruptReturn);
    // Taken before the swap-in text, whose line feed moves the cursor, so the child's last screen
    // position can be restored.
    resident.cursorRow = machine_.screen().cursorRow();
    resident.cursorColumn = machine_.screen().cursorColumn();
    Progress(kSwappingIn);
    SwapIn(image);
    Progress(kClearSwappingIn);
    if (progress_) machine_.screen().SetCursor(resident.cursorRow, resident.cursorColumn);
  } else {
    Progress(kClearSwappingOut);
  }
  // Both paths end here, so the door's own break handlers return whether or not the swap-out
  // worked.
  cpu.SetVector(kCtrlBreakVector, resident.ctrlBreak);
  cpu.SetVector(kCtrlCVector, resident.ctrlC);
  return result;
}

bool SwapExecutor::SwapOut(std::span<uint8_t> image) {
  if (state_.emsActive) return CopyImageToEms(machine_, state_.emsHandle, image);
  if (state_.diskActive) return CopyImageToFile(machine_, state_.swapFileHandle, image);
  return false;
}

void SwapExecutor::SwapIn(std::span<uint8_t> image) {
  bool back = state_.emsActive ? CopyImageFromEms(machine_, state_.emsHandle, image)
                               : CopyImageFromFile(machine_, state_.swapFileHandle, image);
  // With the image not fully back, the door's code and data cannot be relied on, so there is no
  // error to return to.
  if (!back) machine_.Terminate(1);
}

// --- the door's executor ---

std::unique_ptr<Executor> MakeSwapExecutor(pc::Machine& machine, format::Heap& heap) {
  pc::dos::MemoryArena& memory = machine.memory();
  std::span<uint8_t> all = memory.bytes();
  const uint8_t* start = heap.At(0, 0).data();
  bool inMemory = start >= all.data() && start <= all.data() + all.size();
  uint32_t base = inMemory ? static_cast<uint32_t>(start - all.data()) : 0;
  // The heap top is read at each call, so a launch sees the heap as it stands then. Machine and
  // heap are held by reference and must outlive the executor.
  auto heapTop = [&machine, &heap, base, inMemory]() -> uint32_t {
    if (inMemory) return base + static_cast<uint32_t>(heap.Top());
    // A heap outside conventional memory: everything of the block goes.
    pc::dos::MemoryArena& arena = machine.memory();
    uint16_t program = arena.programSegment();
    return (uint32_t{program} + arena.BlockParagraphs(program)) * 16;
  };
  return std::make_unique<SwapExecutor>(machine, heapTop);
}

}  // namespace transfer
