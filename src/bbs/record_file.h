#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "bbs/shared_access.h"

namespace bbs {

// The runtime library's error for a block read that came up short.
inline constexpr uint16_t kShortRead = 100;

// A file of fixed-size records opened through the shared-access layer.
class RecordFile {
 public:
  RecordFile(SharedAccess& access, size_t recordSize) : access_(access), recordSize_(recordSize) {}
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Opens with the current open mode; one try.
  uint16_t Open(std::string_view path);
  // Opens under LockedRetry with the given pause.
  uint16_t OpenWithRetry(std::string_view path, uint32_t pauseMs);
  // Whole records in the file (a partial last record does not count).
  uint32_t RecordCount();
  // Seeks to record `index` and reads it whole; a short read is kShortRead.
  uint16_t ReadRecord(uint32_t index, std::span<uint8_t> record);
  // ReadRecord under LockedRetry with the given pause.
  uint16_t ReadRecordWithRetry(uint32_t index, std::span<uint8_t> record, uint32_t pauseMs);
  uint16_t Close();

 private:
  SharedAccess& access_;
  size_t recordSize_;
  bool open_ = false;
  pc::dos::Handle handle_ = 0;
};

// A length-prefixed string of a fixed record field that ends before `fieldEnd`;
// a length byte claiming more than the field holds is cut to the field.
std::string RecordString(std::span<const uint8_t> record, size_t offset, size_t fieldEnd);

}  // namespace bbs
