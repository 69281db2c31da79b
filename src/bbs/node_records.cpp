/*
 * Reads the first record of SFNODE.DAT or SFSYSTEM.DAT and decodes the few fields the door needs.
 * Both readers go through ReadFirstRecord, which gives the code of the first step that failed, and
 * RecordReadFailureMessage turns that code into a log line. The caller's record is assigned only
 * after every step has succeeded.
 */
#include "bbs/node_records.h"

#include "bbs/door_log.h"
#include "bbs/real48.h"
#include "bbs/record_file.h"
#include "format/path_text.h"

namespace bbs {
namespace {

// Offsets from the start of the record. The first directory field is bounded by the second at 47,
// and that one by the credit factor at 203.
constexpr size_t kSystemDirectoryOffset = 18;
constexpr size_t kListingDirectoryOffset = 47;
constexpr size_t kUploadCreditFactorOffset = 203;
constexpr size_t kProperCaseOffset = 155;
constexpr size_t kDirectoryArgumentLength = 67;

using Record = std::array<uint8_t, kBbsRecordSize>;

// The steps both single-record readers share: find, open deny-none, read
// record 0 under the retry, close.
uint8_t ReadFirstRecord(SharedAccess& access, std::string_view directory, std::string_view fileName,
                        Record& record) {
  // The directory is cut before the slash and file name are added, so the full path can be longer
  // than the limit.
  std::string path =
      format::EnsureDirSlash(directory.substr(0, kDirectoryArgumentLength)) + std::string(fileName);
  pc::dos::FindData found;
  // Looking for the file first lets a missing file be told from one that will not open.
  if (access.files().FindFirst(path, pc::dos::kArchive, found) != pc::dos::kOk) {
    return kRecordFileNotFound;
  }
  access.SelectShareMode(ReadDenyNone);
  RecordFile file(access, kBbsRecordSize);
  // Tried once, unlike the read below, which is retried.
  if (file.Open(path) != pc::dos::kOk) return kRecordOpenFailed;
  if (file.ReadRecordWithRetry(0, record, kRecordReadPauseMs) != pc::dos::kOk) {
    // Closed all the same: a handle left open for the whole run is one
    // fewer for the transfer program and the listings.
    file.Close();
    return kRecordReadFailed;
  }
  // A failed close counts as a failure although the bytes are in, so the readers do not decode
  // them.
  if (file.Close() != pc::dos::kOk) return kRecordCloseFailed;
  return kRecordRead;
}

}  // namespace

NodeRecord DecodeNodeRecord(std::span<const uint8_t, kBbsRecordSize> bytes) {
  NodeRecord record;
  record.systemDirectory = RecordString(bytes, kSystemDirectoryOffset, kListingDirectoryOffset);
  record.listingDirectory = RecordString(bytes, kListingDirectoryOffset, kUploadCreditFactorOffset);
  record.uploadCreditFactor = DecodeReal48(bytes.subspan<kUploadCreditFactorOffset, 6>());
  return record;
}

SystemRecord DecodeSystemRecord(std::span<const uint8_t, kBbsRecordSize> bytes) {
  SystemRecord record;
  // Any value but zero switches it on.
  record.properCaseDescriptions = bytes[kProperCaseOffset] != 0;
  return record;
}

uint8_t ReadNodeRecord(SharedAccess& access, std::string_view directory, NodeRecord& record) {
  // The bytes land in a local buffer, so a failed read cannot leave the caller's record half
  // filled.
  Record bytes{};
  uint8_t result = ReadFirstRecord(access, directory, "SFNODE.DAT", bytes);
  if (result == kRecordRead) record = DecodeNodeRecord(bytes);
  return result;
}

uint8_t ReadSystemRecord(SharedAccess& access, std::string_view directory, SystemRecord& record) {
  Record bytes{};
  uint8_t result = ReadFirstRecord(access, directory, "SFSYSTEM.DAT", bytes);
  if (result == kRecordRead) record = DecodeSystemRecord(bytes);
  return result;
}

std::string RecordReadFailureMessage(uint8_t code, std::string_view fileName) {
  const char* verb = nullptr;
  switch (code) {
    case kRecordFileNotFound:
      verb = "find";
      break;
    case kRecordOpenFailed:
      verb = "open";
      break;
    case kRecordReadFailed:
      verb = "read";
      break;
    case kRecordCloseFailed:
      verb = "close";
      break;
    default:
      // Success lands here too, so a caller can tell from the empty text that there is nothing to
      // log.
      return {};
  }
  return std::string(kErrorMarker) + "  Unable to " + verb + " " + std::string(fileName) + "!";
}

}  // namespace bbs
