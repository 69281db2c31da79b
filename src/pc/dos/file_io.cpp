// Handle calls: create, open, read, write, seek, truncate, close and the stamp.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "pc/dos/attributes.h"
#include "pc/dos/file_stamp.h"
#include "pc/dos/file_system_impl.h"
#include "pc/dos/host_errors.h"

namespace pc::dos {
namespace {

constexpr uint8_t kCreateAttributes = kReadOnly | kHidden | kSystem | kArchive;
constexpr uint8_t kReservedModeBit = 0x08;
constexpr uint8_t kAccessBits = 0x07;
constexpr uint8_t kSharingBits = 0x70;

// Another process's fcntl lock on the region the call is about to touch. The
// door takes no locks itself, and a process never conflicts with its own.
bool RegionLockedByOther(int descriptor, off_t start, size_t length, short lockType) {
  struct flock lock {};
  lock.l_type = lockType;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = static_cast<off_t>(length);
  if (fcntl(descriptor, F_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

// Opens without blocking on a FIFO or a device, then keeps only regular files:
// a name on disk must never stall the door or hand it a terminal.
DosResult<int> OpenRegularFile(const std::string& hostPath, int flags) {
  int descriptor = open(hostPath.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (descriptor < 0) return {DosErrorFromErrno(errno), -1};
  struct stat info;
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    return {kAccessDenied, -1};
  }
  fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
  return {kOk, descriptor};
}

// DOS sharing between processes: a deny-all open holds an exclusive flock on
// its open file, and every other open looks for one first, so a second node
// can neither open nor recreate a file another node keeps to itself (its swap
// file). A host file system without flock shares as before.
uint16_t ApplySharing(int descriptor, uint8_t sharing) {
  int operation = sharing == kDenyAll ? LOCK_EX : LOCK_SH;
  if (flock(descriptor, operation | LOCK_NB) != 0) {
    return errno == EWOULDBLOCK ? uint16_t{kSharingViolation} : uint16_t{kOk};
  }
  if (sharing != kDenyAll) flock(descriptor, LOCK_UN);
  return kOk;
}

// A file this process holds deny-all is open nowhere else: no other process
// can hold a lock on it, so the two calls the look costs are saved (the swap
// file moves its image through many of them).
bool MayBeLockedByOthers(const OpenFile& file) {
  return file.sharing != kDenyAll;
}

off_t CurrentOffset(int descriptor) {
  return lseek(descriptor, 0, SEEK_CUR);
}

// Writes everything in as few write() calls as the host allows: one, unless
// the disk fills or a signal cuts it short.
DosResult<uint32_t> WriteAll(int descriptor, std::span<const uint8_t> data) {
  size_t written = 0;
  while (written < data.size()) {
    ssize_t count = write(descriptor, data.data() + written, data.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      // DOS reports a full disk as a short count, not as an error.
      if (written > 0 || count == 0 || errno == ENOSPC || errno == EDQUOT) break;
      return {DosErrorFromErrno(errno), 0};
    }
    written += static_cast<size_t>(count);
  }
  return {kOk, static_cast<uint32_t>(written)};
}

// A handle whose last positioning was a seek to the end appends through
// O_APPEND in one write() call, so the host places the bytes at the true end
// of the file at the moment of the write. Several nodes appending to one log
// file therefore never overwrite or interleave each other's lines, which a
// separate "seek to end, then write" could not promise across processes.
DosResult<uint32_t> AppendAll(int descriptor, std::span<const uint8_t> data) {
  int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || fcntl(descriptor, F_SETFL, flags | O_APPEND) != 0) {
    return {DosErrorFromErrno(errno), 0};
  }
  auto result = WriteAll(descriptor, data);
  fcntl(descriptor, F_SETFL, flags);
  return result;
}

}  // namespace

namespace {

DosResult<Handle> CreateHostFile(FileSystem::Impl& impl, std::string_view path, uint8_t attributes,
                                 bool onlyNew) {
  auto resolved = impl.Resolve(path);
  if (!resolved.ok()) return {resolved.error, 0};
  const ResolvedPath& target = resolved.value;
  if (target.name.empty()) return {kAccessDenied, 0};
  std::string hostPath = target.HostPath();
  if (target.exists) {
    if (onlyNew) return {kFileExists, 0};
    struct stat info;
    if (stat(hostPath.c_str(), &info) == 0 &&
        (S_ISDIR(info.st_mode) || IsReadOnlyHostEntry(hostPath, info))) {
      return {kAccessDenied, 0};
    }
  } else if (HasWildcards(target.name)) {
    return {kPathNotFound, 0};
  }
  // O_EXCL makes "only new" hold against another process creating it meanwhile.
  // An existing file is emptied only once no other process keeps it to itself.
  int flags = O_RDWR | O_CREAT | (onlyNew ? O_EXCL : 0);
  if (onlyNew && access(hostPath.c_str(), F_OK) == 0) return {kFileExists, 0};
  auto opened = OpenRegularFile(hostPath, flags);
  if (!opened.ok()) {
    bool lostRace = onlyNew && access(hostPath.c_str(), F_OK) == 0;
    return {lostRace ? uint16_t{kFileExists} : opened.error, 0};
  }
  if (uint16_t shared = ApplySharing(opened.value, kCompatibility); shared != kOk) {
    close(opened.value);
    return {shared, 0};
  }
  // Only a file with something in it is cut: truncating marks the file on
  // some host file systems for writeback at close, which a new one must not pay.
  struct stat created;
  bool hasContent = fstat(opened.value, &created) == 0 && created.st_size > 0;
  if (!onlyNew && hasContent && ftruncate(opened.value, 0) != 0) {
    uint16_t error = DosErrorFromErrno(errno);
    close(opened.value);
    return {error, 0};
  }
  StoreAttributes(hostPath, static_cast<uint8_t>((attributes & kCreateAttributes) | kArchive));
  return impl.handles.Add(
      {opened.value, nullptr, kReadWriteAccess, kCompatibility, false, hostPath});
}

}  // namespace

DosResult<Handle> FileSystem::Create(std::string_view path, uint8_t attributes) {
  if (CharacterDevice* device = impl_->DeviceNamed(path)) {
    return impl_->OpenDevice(*device, kReadWriteAccess);
  }
  return CreateHostFile(*impl_, path, attributes, false);
}

DosResult<Handle> FileSystem::CreateNew(std::string_view path, uint8_t attributes) {
  if (CharacterDevice* device = impl_->DeviceNamed(path)) {
    return impl_->OpenDevice(*device, kReadWriteAccess);
  }
  return CreateHostFile(*impl_, path, attributes, true);
}

DosResult<Handle> FileSystem::Open(std::string_view path, uint8_t openMode) {
  uint8_t access = openMode & kAccessBits;
  uint8_t sharing = openMode & kSharingBits;
  if (access > kReadWriteAccess || sharing > kDenyNone || (openMode & kReservedModeBit)) {
    return {kInvalidAccessCode, 0};
  }
  if (CharacterDevice* device = impl_->DeviceNamed(path)) return impl_->OpenDevice(*device, access);
  auto resolved = impl_->Resolve(path);
  if (!resolved.ok()) return {resolved.error, 0};
  const ResolvedPath& target = resolved.value;
  if (target.name.empty()) return {kAccessDenied, 0};
  if (!target.exists) return {kFileNotFound, 0};
  std::string hostPath = target.HostPath();
  struct stat info;
  if (stat(hostPath.c_str(), &info) != 0) return {DosErrorFromErrno(errno), 0};
  if (access != kReadAccess && IsReadOnlyHostEntry(hostPath, info)) return {kAccessDenied, 0};
  int flags = access == kReadAccess ? O_RDONLY : access == kWriteAccess ? O_WRONLY : O_RDWR;
  auto opened = OpenRegularFile(hostPath, flags);
  if (!opened.ok()) return {opened.error, 0};
  if (uint16_t shared = ApplySharing(opened.value, sharing); shared != kOk) {
    close(opened.value);
    return {shared, 0};
  }
  return impl_->handles.Add({opened.value, nullptr, access, sharing, false, hostPath});
}

DosResult<uint32_t> FileSystem::Read(Handle handle, std::span<uint8_t> buffer) {
  OpenFile* file = impl_->handles.Find(handle);
  if (file == nullptr) return {kInvalidHandle, 0};
  if (!file->CanRead()) return {kAccessDenied, 0};
  if (file->device) return file->device->Read(buffer);
  if (buffer.empty()) return {kOk, 0};
  if (MayBeLockedByOthers(*file) &&
      RegionLockedByOther(file->descriptor, CurrentOffset(file->descriptor), buffer.size(),
                          F_RDLCK)) {
    return {kAccessDenied, 0};
  }
  size_t done = 0;
  while (done < buffer.size()) {
    ssize_t count = read(file->descriptor, buffer.data() + done, buffer.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      if (done > 0) break;
      return {DosErrorFromErrno(errno), 0};
    }
    if (count == 0) break;
    done += static_cast<size_t>(count);
  }
  return {kOk, static_cast<uint32_t>(done)};
}

DosResult<uint32_t> FileSystem::Write(Handle handle, std::span<const uint8_t> data) {
  OpenFile* file = impl_->handles.Find(handle);
  if (file == nullptr) return {kInvalidHandle, 0};
  if (!file->CanWrite()) return {kAccessDenied, 0};
  if (file->device) return file->device->Write(data);
  if (data.empty()) {
    // Truncating at an end that another process may have moved since would
    // cut off what it appended; at the end there is nothing to cut.
    if (file->appendNext) return {kOk, 0};
    return {Truncate(handle), 0};
  }
  if (MayBeLockedByOthers(*file)) {
    off_t start = CurrentOffset(file->descriptor);
    if (file->appendNext) {
      struct stat info;
      if (fstat(file->descriptor, &info) == 0) start = info.st_size;
    }
    if (RegionLockedByOther(file->descriptor, start, data.size(), F_WRLCK)) {
      return {kAccessDenied, 0};
    }
  }
  return file->appendNext ? AppendAll(file->descriptor, data) : WriteAll(file->descriptor, data);
}

DosResult<uint32_t> FileSystem::Seek(Handle handle, int32_t offset, SeekOrigin origin) {
  OpenFile* file = impl_->handles.Find(handle);
  if (file == nullptr) return {kInvalidHandle, 0};
  if (file->device) return {kOk, 0};
  off_t base = 0;
  int64_t distance = offset;
  switch (origin) {
    case kFromStart:
      // DOS takes the distance from the start as an unsigned 32-bit position.
      distance = static_cast<uint32_t>(offset);
      break;
    case kFromCurrent:
      base = CurrentOffset(file->descriptor);
      break;
    case kFromEnd: {
      struct stat info;
      if (fstat(file->descriptor, &info) != 0) return {DosErrorFromErrno(errno), 0};
      base = info.st_size;
      break;
    }
    default:
      return {kInvalidFunction, 0};
  }
  int64_t position = static_cast<int64_t>(base) + distance;
  if (position < 0 || position > std::numeric_limits<uint32_t>::max()) {
    return {kInvalidFunction, 0};
  }
  if (lseek(file->descriptor, static_cast<off_t>(position), SEEK_SET) < 0) {
    return {DosErrorFromErrno(errno), 0};
  }
  file->appendNext = origin == kFromEnd && offset == 0;
  return {kOk, static_cast<uint32_t>(position)};
}

uint16_t FileSystem::Truncate(Handle handle) {
  OpenFile* file = impl_->handles.Find(handle);
  if (file == nullptr) return kInvalidHandle;
  if (!file->CanWrite()) return kAccessDenied;
  if (file->device) return kOk;
  file->appendNext = false;
  if (ftruncate(file->descriptor, CurrentOffset(file->descriptor)) != 0) {
    return DosErrorFromErrno(errno);
  }
  return kOk;
}

uint16_t FileSystem::Commit(Handle handle) {
  OpenFile* file = impl_->handles.Find(handle);
  if (file == nullptr) return kInvalidHandle;
  if (file->device) return kOk;
  if (fsync(file->descriptor) != 0 && errno != EINVAL) return DosErrorFromErrno(errno);
  return kOk;
}

uint16_t FileSystem::Close(Handle handle) {
  return impl_->handles.Remove(handle);
}

DosResult<FileStamp> FileSystem::GetStamp(Handle handle) {
  OpenFile* file = impl_->handles.Find(handle);
  if (file == nullptr) return {kInvalidHandle, {}};
  struct stat info;
  if (fstat(file->descriptor, &info) != 0) return {DosErrorFromErrno(errno), {}};
  return {kOk, StampFromHostTime(info.st_mtime)};
}

uint16_t FileSystem::SetStamp(Handle handle, FileStamp stamp) {
  OpenFile* file = impl_->handles.Find(handle);
  if (file == nullptr) return kInvalidHandle;
  struct timespec times[2];
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = HostTimeFromStamp(stamp);
  times[1].tv_nsec = 0;
  if (futimens(file->descriptor, times) != 0) return DosErrorFromErrno(errno);
  return kOk;
}

}  // namespace pc::dos
