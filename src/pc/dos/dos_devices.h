#pragma once

#include <optional>
#include <string_view>

#include "pc/dos/dos_error.h"
#include "pc/dos/file_system.h"

namespace pc::dos {

// The character devices DOS knows by name. As on DOS, a device name stands
// for the device in every directory and with any extension: LOG=NUL or
// C:\LOGS\NUL.TXT is the null device, never a host file of that name.
enum class DosDevice {
  kNul,      // writes go nowhere, reads find the end at once
  kConsole,  // CON: writes appear on the local screen; reads find the end
  kRefused,  // AUX, PRN, COM1-COM4, LPT1-LPT3, CLOCK$: the door has no use for them
};

// The device the last component of `path` names, if any.
std::optional<DosDevice> DeviceNamed(std::string_view path);

// A handle on the device (error 5 for a refused one).
DosResult<Handle> OpenDevice(FileSystem::Impl& impl, DosDevice device, uint8_t access);

}  // namespace pc::dos
