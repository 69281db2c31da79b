#include "pc/dos/dos_devices.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>

#include "pc/dos/file_system_impl.h"
#include "pc/dos/host_errors.h"

namespace pc::dos {
namespace {

struct DeviceName {
  std::string_view name;
  DosDevice device;
};

constexpr DeviceName kDevices[] = {
    {"NUL", DosDevice::kNul},      {"CON", DosDevice::kConsole},  {"AUX", DosDevice::kRefused},
    {"PRN", DosDevice::kRefused},  {"COM1", DosDevice::kRefused}, {"COM2", DosDevice::kRefused},
    {"COM3", DosDevice::kRefused}, {"COM4", DosDevice::kRefused}, {"LPT1", DosDevice::kRefused},
    {"LPT2", DosDevice::kRefused}, {"LPT3", DosDevice::kRefused}, {"CLOCK$", DosDevice::kRefused},
};

// "C:\LOGS\NUL.TXT" and "NUL:" both give "NUL".
std::string BaseName(std::string_view path) {
  while (!path.empty() && (path.back() == ':' || path.back() == ' ')) path.remove_suffix(1);
  size_t separator = path.find_last_of("\\/:");
  if (separator != std::string_view::npos) path.remove_prefix(separator + 1);
  path = path.substr(0, path.find('.'));
  while (!path.empty() && path.back() == ' ') path.remove_suffix(1);
  std::string name(path);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

}  // namespace

std::optional<DosDevice> DeviceNamed(std::string_view path) {
  std::string name = BaseName(path);
  for (const DeviceName& device : kDevices) {
    if (device.name == name) return device.device;
  }
  return std::nullopt;
}

DosResult<Handle> OpenDevice(FileSystem::Impl& impl, DosDevice device, uint8_t access) {
  if (device == DosDevice::kRefused) return {kAccessDenied, 0};
  // Both stand on the host's null device: reads end at once, and what is
  // written to the console is shown before it goes there.
  int descriptor = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (descriptor < 0) return {DosErrorFromErrno(errno), 0};
  OpenFile file{descriptor, access, kDenyNone, false, ""};
  file.console = device == DosDevice::kConsole;
  return impl.handles.Add(file);
}

}  // namespace pc::dos
