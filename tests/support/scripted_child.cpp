/*
 * Plays a scripted program in place of a real child process. The builder methods queue lambdas in
 * steps_ or set returnCode_ and return the object for chaining; nothing they describe happens
 * until the machine's process launches a child and calls Run through the handler the constructor
 * installs. Run notes the launch in a ChildRun, plays the steps in order on it and files it in
 * runs_, from which Variable reads the latest. Steps stay queued, so a second launch plays the
 * same script again.
 */
#include "scripted_child.h"

#include <algorithm>
#include <span>

#include "pc/host/line_binding.h"

namespace sim {
namespace {

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

void WriteDosFile(pc::Machine& machine, const std::string& dosPath, const std::string& content) {
  auto handle = machine.files().Create(dosPath);
  if (!handle.ok()) return;
  machine.files().Write(handle.value, Bytes(content));
  machine.files().Close(handle.value);
}

// The first match wins: "-UC:\UP" gives "C:\UP\". A bare "-U" is passed over, so the substring is
// never empty when back() is called. With no match the result is empty and LeavesUpload uses the
// file name as it stands.
std::string UploadDirectory(const pc::ChildLaunch& launch) {
  for (const std::string& argument : launch.arguments) {
    if (argument.size() > 2 && (argument[1] == 'U' || argument[1] == 'u') &&
        (argument[0] == '-' || argument[0] == '/')) {
      std::string directory = argument.substr(2);
      if (directory.back() != '\\') directory += '\\';
      return directory;
    }
  }
  return "";
}

}  // namespace

ScriptedChild::ScriptedChild(pc::Machine& machine) : machine_(machine) {
  // The handler holds a bare this pointer, which is why the destructor takes it out again; the
  // machine has to outlive this object.
  machine_.process().RunScriptedChildren(
      [this](const pc::ChildLaunch& launch) { return Run(launch); });
}

ScriptedChild::~ScriptedChild() {
  machine_.process().RunScriptedChildren(nullptr);
}

ScriptedChild& ScriptedChild::TakesSeconds(double seconds) {
  steps_.push_back([this, seconds](const pc::ChildLaunch&, ChildRun&) {
    // On a machine without a virtual clock this step does nothing.
    if (pc::VirtualClock* clock = machine_.virtualClock()) clock->AdvanceSeconds(seconds);
  });
  return *this;
}

ScriptedChild& ScriptedChild::SendsToCaller(std::string bytes) {
  steps_.push_back([bytes](const pc::ChildLaunch& launch, ChildRun&) {
    if (launch.line == nullptr) return;
    for (char byte : bytes) launch.line->Transmit(static_cast<uint8_t>(byte));
  });
  return *this;
}

ScriptedChild& ScriptedChild::ReadsFromCaller() {
  steps_.push_back([](const pc::ChildLaunch& launch, ChildRun& run) {
    if (launch.line == nullptr) return;
    // What the UART held comes first, once.
    if (!run.readHeldInput) run.fromCaller += launch.heldInput;
    // The flag belongs to the run, so a second read in one launch adds only new line bytes, while
    // the next launch takes its own held input.
    run.readHeldInput = true;
    while (auto byte = launch.line->Receive()) run.fromCaller += static_cast<char>(byte->value);
  });
  return *this;
}

ScriptedChild& ScriptedChild::WritesConsole(std::string text) {
  steps_.push_back(
      [this, text](const pc::ChildLaunch&, ChildRun&) { machine_.process().WriteConsole(text); });
  return *this;
}

ScriptedChild& ScriptedChild::LeavesFile(std::string dosPath, std::string content) {
  steps_.push_back([this, dosPath, content](const pc::ChildLaunch&, ChildRun&) {
    WriteDosFile(machine_, dosPath, content);
  });
  return *this;
}

ScriptedChild& ScriptedChild::LeavesUpload(std::string name, std::string content) {
  steps_.push_back([this, name, content](const pc::ChildLaunch& launch, ChildRun&) {
    WriteDosFile(machine_, UploadDirectory(launch) + name, content);
  });
  return *this;
}

ScriptedChild& ScriptedChild::ScribblesMemory(uint8_t value) {
  steps_.push_back([value](const pc::ChildLaunch& launch, ChildRun&) {
    std::fill(launch.memory.begin(), launch.memory.end(), value);
  });
  return *this;
}

ScriptedChild& ScriptedChild::Does(std::function<void(const pc::ChildLaunch&)> step) {
  steps_.push_back([step](const pc::ChildLaunch& launch, ChildRun&) { step(launch); });
  return *this;
}

// Leaves the high byte of the return code zero. It shares returnCode_ with EndsWithReturnCode, so
// the later call counts.
ScriptedChild& ScriptedChild::ExitsWith(uint8_t code) {
  returnCode_ = code;
  return *this;
}

ScriptedChild& ScriptedChild::EndsWithReturnCode(uint16_t returnCode) {
  returnCode_ = returnCode;
  return *this;
}

std::string ScriptedChild::Variable(const std::string& name) const {
  if (runs_.empty()) return "<unset>";
  for (const std::string& entry : runs_.back().environment) {
    // Matching "name=" keeps PATH from finding PATHEXT. The comparison is case-sensitive, and a
    // variable set to nothing gives "" rather than "<unset>".
    if (entry.starts_with(name + "=")) return entry.substr(name.size() + 1);
  }
  return "<unset>";
}

uint16_t ScriptedChild::Run(const pc::ChildLaunch& launch) {
  ChildRun run;
  run.program = launch.dosProgram;
  run.arguments = launch.arguments;
  run.directory = launch.hostDirectory;
  run.environment = launch.environment;
  run.sawLine = launch.line != nullptr;
  run.memoryBytes = launch.memory.size();
  run.memoryHeldLoaderImage = !launch.memory.empty();
  // Checked before the steps run, because ScribblesMemory would overwrite the evidence. The image
  // is expected to repeat through the block, the last copy possibly cut short; an empty block
  // counts as not holding it.
  for (size_t i = 0; i < launch.memory.size(); ++i) {
    if (launch.memory[i] != pc::DosProcess::kLoaderImage[i % sizeof pc::DosProcess::kLoaderImage]) {
      run.memoryHeldLoaderImage = false;
      break;
    }
  }
  for (auto& step : steps_) step(launch, run);
  // Filed only after the steps, so a Does step that looks at runs() sees earlier launches only.
  runs_.push_back(std::move(run));
  return returnCode_;
}

}  // namespace sim
