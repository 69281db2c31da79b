// Switching between the download and upload menus 10,000 times, then Q: the
// door heap's free memory, and the process's allocated bytes, at the main
// menu before the first D and after the last Q. On the simulated machine, so
// the caller's keys need no real time.
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>

#include "door_fixture.h"
#include "queues/queue_floor.h"
#include "scripted_caller.h"

// Drives a scripted caller through the door's menus from a simulation step that reads the screen
// and answers with one key. The counter done is both the number of keys sent and the state of the
// script. Heap figures are taken at the main menu before the first key and before the last, and
// decide the exit status with the door's exit code.
int main(int argc, char** argv) {
  int switches = argc > 1 ? std::atoi(argv[1]) : 10000;
  mkbbs::BbsOptions options;
  options.caller.connectSpeed = 38400;
  options.caller.ansiGraphics = true;
  run::testing::DoorFixture bbs(options);
  sim::ScriptedCaller caller(bbs.machine());

  const std::string kMain = "Enter Command [ D U S V Q ] >>";
  // Each menu's prompt leaves out its own key, so these two strings cannot match the same prompt.
  const std::string kDownload = "Enter Command [ A E F L S U Q ] >>";
  const std::string kUpload = "Enter Command [ A D E L S Q ] >>";
  int done = 0;
  size_t heapBefore = 0, heapAfter = 0, mallocBefore = 0, mallocAfter = 0;
  run::DoorState* door = nullptr;
  bbs.upper.floors = [&](run::DoorState& state, pc::Machine& machine, run::DoorServices& d) {
    // The step below reads the heap through this pointer, so it sends nothing until this hook has
    // run.
    door = &state;
    run::Floors floors;
    floors.queues = std::make_unique<queues::QueueFloor>(state, machine, d);
    return floors;
  };
  bbs.machine().AddSimulationStep([&] {
    // Unread input means the screen may still show the menu already answered; acting on it would
    // send a second key and advance done too early.
    if (caller.pendingInput() != 0 || door == nullptr) return;
    sim::ScreenSnapshot screen = caller.screen();
    if (done == 0 && screen.Contains(kMain)) {
      heapBefore = door->heap->MaxAvail();
      mallocBefore = mallinfo2().uordblks;
      caller.Send("D");
      ++done;
    } else if (done > 0 && done <= switches && screen.Contains(kDownload)) {
      // With switches = 2 the keys are D, U, Q, Q, leaving done at 4, which is switches + 2.
      caller.Send(done == switches ? "Q" : "U");
      ++done;
    } else if (done > 0 && done <= switches && screen.Contains(kUpload)) {
      caller.Send(done == switches ? "Q" : "D");
      ++done;
    } else if (done == switches + 1 && screen.Contains(kMain)) {
      heapAfter = door->heap->MaxAvail();
      mallocAfter = mallinfo2().uordblks;
      caller.Send("Q");
      ++done;
    }
  });
  int exitCode = bbs.Run(24.0 * 3600);
  std::printf("%d switches, exit code %d\n", switches, exitCode);
  std::printf("  door heap free (largest block): before %zu, after %zu bytes\n", heapBefore,
              heapAfter);
  // The unsigned difference wraps when the heap shrinks; the cast turns it back into a negative
  // number.
  std::printf("  process heap in use:            before %zu, after %zu bytes (%+ld)\n",
              mallocBefore, mallocAfter, static_cast<long>(mallocAfter - mallocBefore));
  // Only the door heap must match exactly; a change in the process heap is printed but does not
  // fail the run.
  return exitCode == 0 && done == switches + 2 && heapBefore == heapAfter ? 0 : 1;
}
