#include "pc/dos/handle_table.h"

#include <unistd.h>

#include <cerrno>

#include "pc/dos/host_errors.h"

namespace pc::dos {

HandleTable::~HandleTable() {
  for (auto& file : files_) {
    if (file) close(file->descriptor);
  }
}

DosResult<Handle> HandleTable::Add(OpenFile file) {
  for (Handle handle = kFirstFileHandle; handle < kHandleCount; ++handle) {
    if (!files_[handle]) {
      files_[handle] = std::move(file);
      return {kOk, handle};
    }
  }
  close(file.descriptor);
  return {kTooManyOpenFiles, 0};
}

OpenFile* HandleTable::Find(Handle handle) {
  if (handle >= kHandleCount || !files_[handle]) return nullptr;
  return &*files_[handle];
}

uint16_t HandleTable::Remove(Handle handle) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return kInvalidHandle;
  int result = close(file->descriptor);
  int hostError = errno;
  files_[handle].reset();
  return result == 0 ? uint16_t{kOk} : DosErrorFromErrno(hostError);
}

bool HandleTable::IsOpen(const std::string& hostPath) const {
  for (const auto& file : files_) {
    if (file && file->hostPath == hostPath) return true;
  }
  return false;
}

}  // namespace pc::dos
