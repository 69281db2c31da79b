#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "pc/dos/file_system.h"

namespace transfer {

// What CopyFile asks of DOS. The door's copy goes straight to the file
// system; a test puts a fault into one of the calls.
class CopyFileCalls {
 public:
  explicit CopyFileCalls(pc::dos::FileSystem& files) : files_(files) {}
  virtual ~CopyFileCalls() = default;

  virtual pc::dos::DosResult<pc::dos::Handle> Open(std::string_view path, uint8_t openMode);
  virtual pc::dos::DosResult<pc::dos::Handle> CreateNew(std::string_view path);
  virtual pc::dos::DosResult<uint32_t> Read(pc::dos::Handle handle, std::span<uint8_t> buffer);
  virtual pc::dos::DosResult<uint32_t> Write(pc::dos::Handle handle, std::span<const uint8_t> data);
  virtual pc::dos::DosResult<pc::dos::FileStamp> GetStamp(pc::dos::Handle handle);
  virtual uint16_t SetStamp(pc::dos::Handle handle, pc::dos::FileStamp stamp);
  virtual uint16_t Commit(pc::dos::Handle handle);
  virtual uint16_t Close(pc::dos::Handle handle);
  virtual uint16_t Delete(std::string_view path);

 protected:
  pc::dos::FileSystem& files_;
};

enum CopyFileResult : uint16_t {
  kCopied = 0,
  kSourceNotOpened = 1,
  kDestinationNotCreated = 2,  // also when a file of that name is already there
  kReadFailed = 3,
  kWriteFailed = 4,  // an error, fewer bytes written than read (disk full), or no commit
  kStampNotRead = 5,
  kStampNotSet = 6,
  kDestinationNotClosed = 7,
};

// Copies source to a new destination through the buffer, with the source's
// date and time, committed to the disk before it is closed. The source is opened read-only under
// the sharing part of `openMode`. The destination is never created over an existing file: an upload
// must not replace a file another node has just placed under its name. On results 3 to 6 the
// partial destination is deleted.
uint16_t CopyFile(CopyFileCalls& dos, std::string_view source, std::string_view destination,
                  std::span<uint8_t> buffer, uint8_t openMode);

}  // namespace transfer
