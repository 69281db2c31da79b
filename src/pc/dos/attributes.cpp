/*
 * Translates between the DOS attribute byte and what the host can store. Read-only lives in the
 * write permissions, while hidden, system and archive share one byte in an extended attribute,
 * which reading and storing mask alike.
 */
#include "pc/dos/attributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>

#include "pc/dos/file_system.h"
#include "pc/dos/host_errors.h"

namespace pc::dos {
namespace {

constexpr const char* kAttributeName = "user.dos.attributes";
constexpr uint8_t kKeptBits = kHidden | kSystem | kArchive;

}  // namespace

bool IsReadOnlyHostEntry(const std::string& hostPath, const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return false;
  // A privileged process may write anything, so the permission bits decide too.
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
  // Other failures, such as a file that has gone, do not count as read-only.
  return access(hostPath.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

uint8_t AttributesOfHostEntry(const std::string& hostPath, const struct stat& info) {
  uint8_t attributes = S_ISDIR(info.st_mode) ? uint8_t{kDirectory} : uint8_t{kArchive};
  uint8_t kept = 0;
  // Without a stored byte the default above stands.
  if (getxattr(hostPath.c_str(), kAttributeName, &kept, 1) == 1) {
    attributes = static_cast<uint8_t>((attributes & kDirectory) | (kept & kKeptBits));
  }
  if (IsReadOnlyHostEntry(hostPath, info)) attributes |= kReadOnly;
  return attributes;
}

uint16_t StoreAttributes(const std::string& hostPath, uint8_t attributes) {
  struct stat info;
  if (stat(hostPath.c_str(), &info) != 0) return DosErrorFromErrno(errno);
  mode_t mode = info.st_mode & 07777;
  // Setting read-only turns 0664 into 0444. Clearing it adds the owner's write bit only where no
  // write bit is left: 0444 becomes 0644, but 0464 stays.
  mode_t wanted = (attributes & kReadOnly) ? (mode & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH})
                  : (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) ? mode
                                                           : (mode | S_IWUSR);
  if (!S_ISDIR(info.st_mode) && wanted != mode && chmod(hostPath.c_str(), wanted) != 0) {
    return DosErrorFromErrno(errno);
  }
  uint8_t kept = attributes & kKeptBits;
  // A host file system without extended attributes keeps read-only only.
  if (kept == kArchive && !S_ISDIR(info.st_mode)) {
    // A file without the attribute reads as archive alone, so nothing need be stored. A directory
    // does not, so its byte is written.
    removexattr(hostPath.c_str(), kAttributeName);
  } else {
    setxattr(hostPath.c_str(), kAttributeName, &kept, 1, 0);
  }
  return kOk;
}

}  // namespace pc::dos
