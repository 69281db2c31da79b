#pragma once

#include <cstdint>

namespace pc::dos {

// DOS error codes as interrupt 21h returns them in AX with the carry flag set.
enum DosError : uint16_t {
  kOk = 0,
  kInvalidFunction = 1,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kInsufficientMemory = 8,
  kInvalidMemoryBlock = 9,
  kInvalidEnvironment = 10,
  kInvalidFormat = 11,
  kInvalidAccessCode = 12,
  kInvalidData = 13,
  kInvalidDrive = 15,
  kRemoveCurrentDirectory = 16,
  kNotSameDevice = 17,
  kNoMoreFiles = 18,
  kWriteProtected = 19,
  kReadFault = 30,
  kGeneralFailure = 31,
  kSharingViolation = 32,
  kLockViolation = 33,
  kDiskFull = 39,  // reported by the runtime library when a write comes up short
  kFileExists = 80,
  kCannotMake = 82,
};

// A DOS call's result: error 0 and a value, or an error code.
template <typename T>
struct DosResult {
  uint16_t error = kOk;
  T value{};
  bool ok() const { return error == kOk; }
};

}  // namespace pc::dos
