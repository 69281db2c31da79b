/*
 * Finds out whether an expanded-memory driver is there by opening its device name and questioning
 * the handle. EmsDriverPresent closes the handle whatever the checks answer.
 */
#include "transfer/ems_presence.h"

#include "pc/dos/character_device.h"

namespace transfer {
namespace {

constexpr uint8_t kReadWrite = 0x02;

bool AnswersAsLocalEmsDevice(pc::Machine& machine, pc::dos::Handle handle) {
  pc::dos::FileSystem& files = machine.files();
  auto information = files.DeviceInformation(handle);
  // An ordinary file of that name would open too; the character-device bit tells the two apart.
  if (!information.ok() || (information.value & pc::dos::kDeviceIsCharacterDevice) == 0) {
    return false;
  }
  auto ready = files.OutputReady(handle);
  if (!ready.ok() || !ready.value) return false;
  // The remote query came with DOS 3.10, so an earlier version counts as local unasked.
  bool asksRemote = machine.dosMajor() > 3 || (machine.dosMajor() == 3 && machine.dosMinor() >= 10);
  if (!asksRemote) return true;
  auto remote = files.IsRemote(handle);
  return remote.ok() && !remote.value;
}

}  // namespace

bool EmsDriverPresent(pc::Machine& machine) {
  auto handle = machine.files().Open("EMMXXXX0", kReadWrite);
  if (!handle.ok()) return false;
  bool present = AnswersAsLocalEmsDevice(machine, handle.value);
  machine.files().Close(handle.value);
  return present;
}

}  // namespace transfer
