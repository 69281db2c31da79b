#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pc/dos/dos_error.h"

namespace pc::dos {

// A DOS character device: found by its name in every directory, with any
// extension, and opened, read, written and asked with IOCTL like a file.
class CharacterDevice {
 public:
  virtual ~CharacterDevice() = default;

  // Upper case, at most eight characters ("EMMXXXX0").
  virtual std::string_view name() const = 0;
  virtual DosResult<uint32_t> Read(std::span<uint8_t> buffer) {
    (void)buffer;
    return {kOk, 0};
  }
  virtual DosResult<uint32_t> Write(std::span<const uint8_t> data) {
    return {kOk, static_cast<uint32_t>(data.size())};
  }
  // IOCTL 4407h.
  virtual bool ReadyForOutput() const { return true; }
  // The low bits of the IOCTL 4400h device word (standard input, output,
  // NUL, clock); bit 7 (a device) is added by DOS.
  virtual uint16_t InformationBits() const { return 0; }
};

// IOCTL 4400h device word bits.
inline constexpr uint16_t kDeviceIsCharacterDevice = 0x0080;
inline constexpr uint16_t kDeviceIsStandardInput = 0x0001;
inline constexpr uint16_t kDeviceIsStandardOutput = 0x0002;
// IOCTL 440Ah: the handle names a file or device on another machine.
inline constexpr uint16_t kHandleIsRemote = 0x8000;

}  // namespace pc::dos
