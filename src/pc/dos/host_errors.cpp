/*
 * Folds host errno values into the smaller set of DOS codes; several share one code, so the errno
 * cannot be recovered from the result.
 */
#include "pc/dos/host_errors.h"

#include <cerrno>

#include "pc/dos/dos_error.h"

namespace pc::dos {

uint16_t DosErrorFromErrno(int hostError) {
  switch (hostError) {
    case 0:
      return kOk;
    // ENOENT does not tell a missing file from a missing directory; ListHostDirectory, which
    // knows, changes the code itself.
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
      return kAccessDenied;
    case EROFS:
      return kWriteProtected;
    case EBADF:
      return kInvalidHandle;
    case EXDEV:
      return kNotSameDevice;
    case ENOSPC:
    case EDQUOT:
      return kDiskFull;
    case ENOMEM:
      return kInsufficientMemory;
    case EIO:
      return kReadFault;
    default:
      return kGeneralFailure;
  }
}

}  // namespace pc::dos
