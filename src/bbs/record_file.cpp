/*
 * Reads fixed-size records by index from one DOS file at a time and reports results as DOS error
 * codes. Open takes its mode from the shared-access layer at the moment of the call, so a share
 * mode must be selected before it. The retry variants repeat the plain calls through LockedRetry,
 * and RecordString cuts text out of a record's bytes.
 */
#include "bbs/record_file.h"

#include <algorithm>
#include <string>

namespace bbs {

RecordFile::~RecordFile() {
  if (open_) Close();
}

uint16_t RecordFile::Open(std::string_view path) {
  if (open_) Close();
  auto opened = access_.files().Open(path, access_.openMode());
  if (!opened.ok()) return opened.error;
  handle_ = opened.value;
  open_ = true;
  return pc::dos::kOk;
}

uint16_t RecordFile::OpenWithRetry(std::string_view path, uint32_t pauseMs) {
  return access_.LockedRetry(pauseMs, [&] { return Open(path); });
}

uint32_t RecordFile::RecordCount() {
  if (!open_) return 0;
  auto& files = access_.files();
  auto size = files.Seek(handle_, 0, pc::dos::kFromEnd);
  files.Seek(handle_, 0, pc::dos::kFromStart);
  return size.ok() ? static_cast<uint32_t>(size.value / recordSize_) : 0;
}

uint16_t RecordFile::ReadRecord(uint32_t index, std::span<uint8_t> record) {
  if (!open_) return pc::dos::kInvalidHandle;
  auto& files = access_.files();
  auto seek = files.Seek(handle_, static_cast<int32_t>(index * recordSize_), pc::dos::kFromStart);
  if (!seek.ok()) return seek.error;
  auto read = files.Read(handle_, record.first(std::min(record.size(), recordSize_)));
  if (!read.ok()) return read.error;
  // A `record` span smaller than the record size also ends here, since the read is cut to the
  // span.
  if (read.value < recordSize_) return kShortRead;
  return pc::dos::kOk;
}

uint16_t RecordFile::ReadRecordWithRetry(uint32_t index, std::span<uint8_t> record,
                                         uint32_t pauseMs) {
  return access_.LockedRetry(pauseMs, [&] { return ReadRecord(index, record); });
}

uint16_t RecordFile::Close() {
  if (!open_) return pc::dos::kOk;
  // Cleared before the DOS call, so the destructor does not close the handle again after a failed
  // close.
  open_ = false;
  return access_.files().Close(handle_);
}

std::string RecordString(std::span<const uint8_t> record, size_t offset, size_t fieldEnd) {
  fieldEnd = std::min(fieldEnd, record.size());
  if (offset >= fieldEnd) return {};
  // One byte goes to the length: offset 10 and fieldEnd 31 leave room for 20 characters.
  size_t room = fieldEnd - offset - 1;
  size_t length = std::min<size_t>(record[offset], room);
  const uint8_t* first = record.data() + offset + 1;
  return std::string(first, first + length);
}

}  // namespace bbs
