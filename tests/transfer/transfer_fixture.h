#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "door_fixture.h"
#include "fake_executor.h"
#include "queues/queue_entries.h"
#include "scripted_console.h"
#include "transfer/transfer_sequence.h"

namespace transfer::testing {

using run::testing::DoorFixture;
using run::testing::LogLine;

inline mkbbs::BbsOptions PlainCaller() {
  mkbbs::BbsOptions options;
  options.caller.ansiGraphics = false;
  return options;
}

// A generated BBS whose door runs its transfers through a fake executor;
// the local console (a local run) or a scripted caller answers the prompts.
class TransferFixture {
 public:
  explicit TransferFixture(mkbbs::BbsOptions options = PlainCaller(), sim::SimOptions sim = {})
      : bbs(std::move(options), std::move(sim)) {
    bbs.upper.floors = [this](run::DoorState& state, pc::Machine& machine,
                              run::DoorServices& door) {
      run::Floors floors;
      floors.transfer = std::make_unique<HookedTransfer>(*this, state, machine, door);
      return floors;
    };
    bbs.WriteHost("C:\\BIN\\HSLINK.EXE", "");
  }

  // Node 1's work directory, where the transfer program leaves what it received.
  std::string WorkDirectory() const { return bbs.tree().doorDirectory + "TDLTR01.WRK\\"; }
  // A file the transfer program "received": left in the work directory while the child runs.
  void Receive(const std::string& name, const std::string& content) {
    auto previous = executor.child;
    executor.child = [this, previous, name, content] {
      if (previous) previous();
      bbs.WriteHost(WorkDirectory() + name, content);
    };
  }
  bool HostExists(std::string_view dosPath) const {
    return std::filesystem::exists(bbs.Host(dosPath));
  }
  bool Logged(std::string_view message) const {
    return bbs.Log().find(LogLine(message)) != std::string::npos;
  }
  // A log line that starts with the text.
  bool LoggedStart(std::string_view start) const {
    return bbs.Log().find("        " + std::string(start)) != std::string::npos;
  }
  // From now on, whether the local screen ever showed the text.
  std::shared_ptr<bool> Watch(std::string text) {
    auto seen = std::make_shared<bool>(false);
    bbs.machine().AddSimulationStep([this, seen, text] {
      if (!*seen && bbs.Screen().Contains(text)) *seen = true;
    });
    return seen;
  }

  DoorFixture bbs;
  FakeExecutor executor;
  CopyFileCalls* copyCalls = nullptr;
  // What the caller queued, set just before the transfer starts.
  std::function<void(run::DoorState&)> beforeTransfer;

 private:
  // The transfer floor on the fake executor, with the fixture's hook first.
  class HookedTransfer final : public run::TransferCommand {
   public:
    HookedTransfer(TransferFixture& fixture, run::DoorState& state, pc::Machine& machine,
                   run::DoorServices& door)
        : fixture_(fixture),
          state_(state),
          sequence_(state, machine, door, fixture.executor, fixture.copyCalls) {}
    void RunTransfer() override {
      if (fixture_.beforeTransfer) fixture_.beforeTransfer(state_);
      sequence_.RunTransfer();
    }

   private:
    TransferFixture& fixture_;
    run::DoorState& state_;
    TransferSequence sequence_;
  };
};

// An upload the caller announced.
inline void Announce(run::DoorState& state, std::string_view name, std::string_view description) {
  queues::AppendUpload(state.UploadQueue, name, description);
}

}  // namespace transfer::testing
