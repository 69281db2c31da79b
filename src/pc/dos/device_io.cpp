// Character devices, the duplicate handle and the IOCTL answers.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "pc/dos/character_device.h"
#include "pc/dos/dos_devices.h"
#include "pc/dos/dos_path.h"
#include "pc/dos/file_system_impl.h"
#include "pc/dos/host_errors.h"
#include "pc/dos/short_name.h"

namespace pc::dos {
namespace {

std::string_view LastComponent(std::string_view path) {
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

// Directory and extension play no part: C:\DOCS\CON.TXT comes down to CON. The result is null when
// no device on the list has that name.
CharacterDevice* FileSystem::Impl::DeviceNamed(std::string_view path) const {
  if (devices.empty()) return nullptr;
  std::string_view last = LastComponent(path);
  std::string base = UpperAscii(std::string(last.substr(0, last.find('.'))));
  for (CharacterDevice* device : devices) {
    if (device->name() == base) return device;
  }
  return nullptr;
}

DosResult<Handle> FileSystem::Impl::OpenDevice(CharacterDevice& device, uint8_t access) {
  if (IsRefusedDevice(device)) return {kAccessDenied, 0};
  OpenFile file;
  file.device = &device;
  file.access = access;
  return handles.Add(std::move(file));
}

// Taking the device out first keeps it on the list once; handles already open on it are dropped as
// well. The list holds only a pointer, so the device must stay alive until RemoveDevice.
void FileSystem::AddDevice(CharacterDevice& device) {
  RemoveDevice(device);
  impl_->devices.push_back(&device);
}

void FileSystem::RemoveDevice(CharacterDevice& device) {
  std::erase(impl_->devices, &device);
  // Open handles point at the device too, and would be left dangling once its owner destroys it.
  for (Handle handle = 0; handle < HandleTable::kHandleCount; ++handle) {
    OpenFile* file = impl_->handles.Find(handle);
    if (file != nullptr && file->device == &device) impl_->handles.Remove(handle);
  }
}

// Goes by the device given, not by name: it need not be on the device list, and OpenDevice's
// refusal does not apply.
void FileSystem::AttachStandardHandle(Handle handle, CharacterDevice& device) {
  OpenFile file;
  file.device = &device;
  impl_->handles.SetStandard(handle, std::move(file));
}

DosResult<Handle> FileSystem::Duplicate(Handle handle) {
  OpenFile* file = impl_->handles.Find(handle);
  if (file == nullptr) return {kInvalidHandle, 0};
  OpenFile copy = *file;
  if (copy.descriptor >= 0) {
    // The copy needs a descriptor of its own, so that closing one handle leaves the other usable.
    // Both still share one file position, as duplicated descriptors do. Close-on-exec keeps the
    // copy out of programs the door starts.
    copy.descriptor = fcntl(file->descriptor, F_DUPFD_CLOEXEC, 0);
    if (copy.descriptor < 0) return {DosErrorFromErrno(errno), 0};
  }
  return impl_->handles.Add(std::move(copy));
}

DosResult<uint16_t> FileSystem::DeviceInformation(Handle handle) {
  OpenFile* file = impl_->handles.Find(handle);
  if (file == nullptr) return {kInvalidHandle, 0};
  if (file->device) {
    return {kOk, static_cast<uint16_t>(kDeviceIsCharacterDevice | file->device->InformationBits())};
  }
  // A file: its drive number (0 = A:) in the low bits.
  auto place = impl_->PlaceHostPath(file->hostPath);
  // A file on C: gives 2, and so does one whose host path lies on no drive.
  uint16_t drive = place ? static_cast<uint16_t>(place->letter - 'A') : 2;
  return {kOk, drive};
}

DosResult<bool> FileSystem::OutputReady(Handle handle) {
  OpenFile* file = impl_->handles.Find(handle);
  if (file == nullptr) return {kInvalidHandle, false};
  return {kOk, file->device ? file->device->ReadyForOutput() : true};
}

// An open handle is reported as local, whatever it names; only an unknown handle is an error.
DosResult<bool> FileSystem::IsRemote(Handle handle) {
  OpenFile* file = impl_->handles.Find(handle);
  if (file == nullptr) return {kInvalidHandle, false};
  return {kOk, false};
}

}  // namespace pc::dos
