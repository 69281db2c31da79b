#include "run/run_door.h"

#include <memory>
#include <optional>

#include "bbs/area_index_warm_up.h"
#include "bbs/file_areas.h"
#include "format/case_map.h"
#include "format/path_text.h"
#include "pc/dos/country.h"
#include "run/abort_reason_places.h"
#include "run/door.h"
#include "run/work_directory.h"
#include "term/serial/serial_driver.h"
#include "term/serial/serial_port.h"

namespace run {
namespace {

// What lives for the whole run. It is handed to the exit-procedure chain as
// its first procedure, so it outlasts the run's own frames and goes last:
// the error reporter still sees the door and its port as they were, and the
// serial driver has given the UARTs back before the door is taken down.
struct RunObjects {
  std::unique_ptr<serial::SerialDriver> driver;
  std::unique_ptr<Door> door;  // after the driver, so its port goes first
};

// On DOS 3.0 and later the country information's map replaces the built-in one.
void ChooseCaseMap(const pc::Machine& machine) {
  std::optional<pc::dos::CaseMap> country = pc::dos::CountryCaseMap(machine.dosMajor());
  if (country) format::UseCaseMap(format::HighHalf(*country));
}

void LoadAreas(Door& door) {
  DoorState& s = door.state();
  bbs::FileAreaLoad load;
  load.bbsDirectory = s.CallerRecord.bbsDirectory;
  load.securityLevel = s.CallerRecord.securityLevel;
  load.localMode = door.terminal().LocalMode;
  load.carrierDetect = [&door] { return door.CarrierPresent(); };
  load.dupeCheck = s.DoorConfig.DupeCheck;
  load.doorDirectory = s.DoorDirectory;
  term::AbortRequest abort = bbs::LoadFileAreas(s.sharedAccess, load, *s.heap, *s.fileAreas);
  if (abort) door.AbortDoor(*abort);
  bbs::WarmAreaIndexesWhileIdle(door.machine(), *s.heap, *s.fileAreas);
}

// Uploads the door cannot copy to DEST= go to the fallback folder beside
// the door, where nobody looks for them: a DEST= that is not there is named
// for the SysOp, so that no caller's upload goes astray unnoticed.
void NoteMissingUploadDirectory(Door& door) {
  const DoorState& s = door.state();
  const std::string& directory = s.DoorConfig.UploadDirectory;
  if (directory.empty()) return;
  pc::dos::FileSystem& files = door.machine().files();
  if (files.HostPath(directory).ok()) return;
  door.machine().AddEndNotice("DEST=" + directory + " (" + HostPathTried(files, directory) +
                              "): no such directory; uploads go to " +
                              FallbackDirectoryFor(format::EnsureDirSlash(s.DoorDirectory)));
}

}  // namespace

Door& PrepareRun(pc::Machine& machine, const UpperFloors& upper) {
  auto objects = std::make_shared<RunObjects>();
  machine.exitProcedures().Install([objects]() mutable { objects.reset(); });

  ChooseCaseMap(machine);
  objects->driver = std::make_unique<serial::SerialDriver>(machine);
  // The reporter comes before the command line: a /CmdLine file that fails
  // to read ends the run with a runtime error, and that must be reported.
  if (upper.installErrorReporter) upper.installErrorReporter();
  CommandLine commandLine = BuildCommandLine(machine);

  objects->door = std::make_unique<Door>(machine, *objects->driver, upper.floors);
  Door& door = *objects->door;
  door.state().CommandLine = std::move(commandLine);
  return door;
}

void RunDoor(pc::Machine& machine, const UpperFloors& upper) {
  Door& door = PrepareRun(machine, upper);
  door.StartDoor();
  NoteMissingUploadDirectory(door);
  LoadAreas(door);
  door.MainMenu();
}

}  // namespace run
