#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bbs/file_areas.h"
#include "door_fixture.h"
#include "queues/queue_floor.h"
#include "scripted_caller.h"
#include "term/palette.h"
#include "term/serial/serial_port.h"

namespace queues::testing {

inline mkbbs::BbsOptions QueueBbs(bool ansi, int areas = 6) {
  mkbbs::BbsOptions options;
  options.caller.connectSpeed = 14400;
  options.caller.ansiGraphics = ansi;
  options.areas = areas;
  options.queueAreas = true;
  return options;
}

// A remote caller on a generated BBS, and the door started as the run
// starts it, areas loaded, ready for one of the queue floor's dialogues.
class QueueDoor {
 public:
  explicit QueueDoor(mkbbs::BbsOptions options = QueueBbs(false))
      : bbs(std::move(options)), caller(bbs.machine()) {}

  // Runs `body` on the started door; what the caller received during it is
  // in `shown`. Returns the exit code when the door ended, -1 otherwise.
  int Run(const std::function<void(QueueFloor&)>& body, double limitSeconds = 900) {
    return bbs.RunWithDoor(
        [&](run::Door& door) {
          door.StartDoor();
          run::DoorState& s = door.state();
          bbs::FileAreaLoad load;
          load.bbsDirectory = s.CallerRecord.bbsDirectory;
          load.securityLevel = s.CallerRecord.securityLevel;
          load.localMode = door.terminal().LocalMode;
          load.carrierDetect = [&door] { return door.CarrierPresent(); };
          load.dupeCheck = false;
          bbs::LoadFileAreas(s.sharedAccess, load, *s.heap, *s.fileAreas);
          QueueFloor floor(s, door.machine(), door);
          if (prepare) prepare(floor);
          caller.ClearReceived();
          const uint32_t start = door.machine().clock().Ticks();
          try {
            body(floor);
          } catch (...) {
            shown = caller.received();
            throw;
          }
          ticks = door.machine().clock().Ticks() - start;
          // What the door sent last may still be on its way down the line.
          if (serial::SerialPort* port = door.terminal().port()) port->DrainOutput(1092);
          for (int tick = 0; tick < 4; ++tick) door.machine().Idle();
          shown = caller.received();
        },
        limitSeconds);
  }

  // The caller's answers in order: each is sent once the door's output,
  // since the answer before it, holds its cue.
  void Script(std::vector<std::pair<std::string, std::string>> steps) {
    auto plan =
        std::make_shared<std::vector<std::pair<std::string, std::string>>>(std::move(steps));
    auto next = std::make_shared<size_t>(0);
    auto from = std::make_shared<size_t>(0);
    bbs.machine().AddSimulationStep([this, plan, next, from] {
      if (*next >= plan->size()) return;
      const std::string& seen = caller.received();
      if (*from > seen.size()) *from = 0;  // the output was cleared
      size_t at = seen.find((*plan)[*next].first, *from);
      if (at == std::string::npos) return;
      *from = at + (*plan)[*next].first.size();
      caller.Send((*plan)[*next].second);
      ++*next;
    });
  }

  // Puts a file of `size` bytes into area n's directory.
  void PutFile(int area, const std::string& name, size_t size) {
    bbs.WriteHost(bbs.tree().areas[static_cast<size_t>(area - 1)].directory + name,
                  std::string(size, 'z'));
  }

  run::testing::DoorFixture bbs;
  sim::ScriptedCaller caller;
  std::function<void(QueueFloor&)> prepare;
  std::string shown;
  uint32_t ticks = 0;  // the virtual time the body took
};

}  // namespace queues::testing
