/*
 * Deletes one host file from the machine's emergency cleanups. Arm copies the path into a fixed
 * buffer, so Remove needs no heap inside a signal handler, and Disarm or destruction withdraws the
 * registration.
 */
#include "pc/emergency_file_removal.h"

#include <unistd.h>

#include <cstring>

#include "pc/machine.h"

namespace pc {

EmergencyFileRemoval::EmergencyFileRemoval(Machine& machine) : machine_(machine) {}

EmergencyFileRemoval::~EmergencyFileRemoval() {
  Disarm();
}

bool EmergencyFileRemoval::Arm(const std::string& hostPath) {
  Disarm();
  if (hostPath.empty() || hostPath.size() >= sizeof path_) return false;
  std::memcpy(path_, hostPath.c_str(), hostPath.size() + 1);
  // Set only once the path is complete, because Remove trusts this flag.
  armed_ = true;
  machine_.AddEmergencyCleanup(&EmergencyFileRemoval::Remove, this);
  return true;
}

void EmergencyFileRemoval::Disarm() {
  if (!armed_) return;
  armed_ = false;
  machine_.RemoveEmergencyCleanup(this);
}

void EmergencyFileRemoval::Remove(void* self) {
  auto* removal = static_cast<EmergencyFileRemoval*>(self);
  if (!removal->armed_) return;
  removal->armed_ = false;
  unlink(removal->path_);
}

}  // namespace pc
