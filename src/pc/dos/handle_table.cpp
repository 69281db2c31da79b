/*
 * Keeps open files in an array indexed by handle, where an empty optional marks a free slot. A
 * descriptor handed to the table is closed by it, on removal, replacement or destruction.
 */
#include "pc/dos/handle_table.h"

#include <unistd.h>

#include <cerrno>

#include "pc/dos/host_errors.h"

namespace pc::dos {

HandleTable::~HandleTable() {
  for (auto& file : files_) {
    if (file && file->descriptor >= 0) close(file->descriptor);
  }
}

DosResult<Handle> HandleTable::Add(OpenFile file) {
  // The lowest free slot wins: with 5 and 6 in use, removing 5 makes the next file 5 again.
  for (Handle handle = kFirstFileHandle; handle < kHandleCount; ++handle) {
    if (!files_[handle]) {
      files_[handle] = std::move(file);
      return {kOk, handle};
    }
  }
  if (file.descriptor >= 0) close(file.descriptor);
  return {kTooManyOpenFiles, 0};
}

void HandleTable::SetStandard(Handle handle, OpenFile file) {
  if (handle >= kFirstFileHandle) return;
  if (files_[handle] && files_[handle]->descriptor >= 0) close(files_[handle]->descriptor);
  files_[handle] = std::move(file);
}

OpenFile* HandleTable::Find(Handle handle) {
  if (handle >= kHandleCount || !files_[handle]) return nullptr;
  return &*files_[handle];
}

uint16_t HandleTable::Remove(Handle handle) {
  OpenFile* file = Find(handle);
  if (file == nullptr) return kInvalidHandle;
  int result = file->descriptor >= 0 ? close(file->descriptor) : 0;
  // Read before reset(), which frees the entry and may disturb errno. The slot is emptied even
  // when close() fails.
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
