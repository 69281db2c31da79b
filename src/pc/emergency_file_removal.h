#pragma once

#include <atomic>
#include <string>

namespace pc {

class Machine;

// A host file that must not outlive the process (the swap file): removed by
// the machine's emergency cleanups when a signal or a crash ends the door
// while it is armed. The removal is async-signal-safe.
class EmergencyFileRemoval {
 public:
  explicit EmergencyFileRemoval(Machine& machine);
  ~EmergencyFileRemoval();
  EmergencyFileRemoval(const EmergencyFileRemoval&) = delete;
  EmergencyFileRemoval& operator=(const EmergencyFileRemoval&) = delete;

  // False when the path does not fit (it is then not armed).
  bool Arm(const std::string& hostPath);
  void Disarm();
  bool armed() const { return armed_; }

 private:
  static void Remove(void* self);

  Machine& machine_;
  char path_[4096] = {};
  std::atomic<bool> armed_{false};  // lock-free: read inside a signal handler
};

}  // namespace pc
