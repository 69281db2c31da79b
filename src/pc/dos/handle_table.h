#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "pc/dos/character_device.h"
#include "pc/dos/dos_error.h"
#include "pc/dos/file_system.h"

namespace pc::dos {

// One open DOS file: a host descriptor and what the open allowed.
struct OpenFile {
  int descriptor = -1;  // -1 for a device
  CharacterDevice* device = nullptr;
  uint8_t access = kReadWriteAccess;
  uint8_t sharing = kCompatibility;
  // The last positioning was a seek to the end: the next write appends.
  bool appendNext = false;
  std::string hostPath;

  bool CanRead() const { return access != kWriteAccess; }
  bool CanWrite() const { return access != kReadAccess; }
};

// The process's handle table. Handles 0 to 4 belong to the standard devices,
// so files get 5 and up; twenty in all, as a DOS process has by default.
class HandleTable {
 public:
  static constexpr Handle kFirstFileHandle = 5;
  static constexpr Handle kHandleCount = 20;

  HandleTable() = default;
  ~HandleTable();
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // Takes the descriptor; error 4 (and the descriptor closed) when the table is full.
  DosResult<Handle> Add(OpenFile file);
  OpenFile* Find(Handle handle);
  // Makes one of the standard handles (0 to 4) name a device.
  void SetStandard(Handle handle, OpenFile file);
  // Closes the descriptor; returns the host close's DOS error.
  uint16_t Remove(Handle handle);
  bool IsOpen(const std::string& hostPath) const;

 private:
  std::array<std::optional<OpenFile>, kHandleCount> files_;
};

}  // namespace pc::dos
