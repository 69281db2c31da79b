/*
 * Gives tests a generated BBS on a temporary drive and a simulated machine to run the door on. The
 * tree is written when the fixture is built, and its machine file and arguments are kept until the
 * machine is made. A run gets its time limit from a step added to the machine, and ends either by
 * returning or by an exception that carries the exit code.
 */
#include "door_fixture.h"

#include "errors/door_program.h"
#include "host_files.h"
#include "pc/program_end.h"

namespace run::testing {

DoorFixture::DoorFixture(mkbbs::BbsOptions bbs, sim::SimOptions options)
    : bbsOptions_(std::move(bbs)) {
  tree_ = mkbbs::GenerateBbs(drive_.path(), bbsOptions_);
  options.machineFile = mkbbs::MachineFileText(tree_, bbsOptions_) + options.machineFile;
  if (options.arguments.empty()) options.arguments = {tree_.DoorArguments()};
  options_ = options;
}

DoorFixture::~DoorFixture() {
  // Without a machine there are no exit procedures to run, and machine() below would make one just
  // for this.
  if (!sim_) return;
  *limitArmed_ = false;  // the end of the program may wait as long as it needs
  // RunOutlasted is not caught here; leaving a destructor, it would end the whole test process, so
  // the limit has to be off by now.
  try {
    machine().exitProcedures().RunAll();
  } catch (const pc::ProgramTerminated&) {
    // An exit procedure that ends the program ends it here, too.
  }
}

sim::SimMachine& DoorFixture::sim() {
  if (!sim_) sim_ = std::make_unique<sim::SimMachine>(options_);
  return *sim_;
}

void DoorFixture::WriteHost(std::string_view dosPath, std::string_view content) const {
  sim::WriteHostFile(Host(dosPath), content);
}

std::string DoorFixture::ReadHost(std::string_view dosPath) const {
  return sim::ReadHostFile(Host(dosPath));
}

void DoorFixture::LimitRun(double limitSeconds) {
  uint64_t limit = sim::TicksIn(limitSeconds);
  // Held by the step, which goes on counting after this method has returned. With a limit of 100
  // the 101st counted step throws.
  auto ticks = std::make_shared<uint64_t>(0);
  machine().AddSimulationStep([ticks, limit, armed = limitArmed_] {
    if (*armed && ++*ticks > limit) throw RunOutlasted{};
  });
}

int DoorFixture::Run(double limitSeconds) {
  LimitRun(limitSeconds);
  return errors::RunDoorProgram(machine(), upper);
}

int DoorFixture::RunWithDoor(const std::function<void(Door&)>& body, double limitSeconds) {
  LimitRun(limitSeconds);
  // Set before the body runs, so code called from it can also use door().
  door_ = &PrepareRun(machine(), upper);
  try {
    body(*door_);
  } catch (const pc::ProgramTerminated& end) {
    return end.exitCode;
  }
  return -1;
}

namespace {

class NotedQueueMenus final : public QueueMenus {
 public:
  NotedQueueMenus(std::string& keys, MenuEnd end) : keys_(keys), end_(end) {}
  MenuEnd DownloadMenu() override { return Note('D'); }
  MenuEnd UploadMenu() override { return Note('U'); }
  void ViewFileLists() override { Note('V'); }

 private:
  MenuEnd Note(char key) {
    keys_ += key;
    return end_;
  }
  std::string& keys_;
  MenuEnd end_;
};

class NotedTransfer final : public TransferCommand {
 public:
  explicit NotedTransfer(std::string& keys) : keys_(keys) {}
  void RunTransfer() override { keys_ += 'S'; }

 private:
  std::string& keys_;
};

}  // namespace

// The string is held by reference and must outlive the factory and the floors it makes. Each call
// makes new floors that append to the same string, so it shows the order of the commands.
FloorFactory NotedFloors(std::string& keys, MenuEnd menusEnd) {
  return [&keys, menusEnd](DoorState&, pc::Machine&, DoorServices&) {
    Floors floors;
    floors.queues = std::make_unique<NotedQueueMenus>(keys, menusEnd);
    floors.transfer = std::make_unique<NotedTransfer>(keys);
    return floors;
  };
}

}  // namespace run::testing
