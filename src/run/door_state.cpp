#include "run/door_state.h"

#include <algorithm>

#include "format/fixed_heap.h"
#include "pc/dos/memory_arena.h"
#include "term/serial/serial_port.h"

namespace run {
namespace {

// What of the program's memory block its code, data and stack take; the
// heap is the rest of the block, as the runtime lays a program out.
constexpr size_t kImageBytes = 96 * 1024;

// The door's heap: the program's DOS memory block after its image, so that it
// is as large as the machine's conventional memory makes it, and one region.
std::unique_ptr<format::Heap> ProgramHeap(pc::Machine& machine) {
  pc::dos::MemoryArena& memory = machine.memory();
  std::span<uint8_t> block = memory.Block(memory.programSegment());
  size_t imageBytes = std::min(kImageBytes, block.size());
  return std::make_unique<format::FixedHeap>(block.subspan(imageBytes));
}

}  // namespace

DoorState::DoorState(pc::Machine& machine, term::DoorControl& control)
    : heap(ProgramHeap(machine)),
      terminal(machine, control),
      sharedAccess(machine),
      doorLog(machine),
      fileAreas(std::make_unique<bbs::FileAreaTable>()) {}

DoorState::~DoorState() = default;

}  // namespace run
