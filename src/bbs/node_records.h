#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "bbs/shared_access.h"

namespace bbs {

inline constexpr size_t kBbsRecordSize = 256;

// Result codes of ReadNodeRecord and ReadSystemRecord.
enum RecordReadResult : uint8_t {
  kRecordRead = 0,
  kRecordFileNotFound = 1,
  kRecordOpenFailed = 2,
  kRecordReadFailed = 3,  // also a short file, and a lock that outlasted the retry
  kRecordCloseFailed = 4,
};

// SFNODE.DAT, first record. Fields keep what they held when a read fails.
struct NodeRecord {
  std::string systemDirectory;   // SFSYSTEM.DAT, SFNOUP.DAT, SFUPCASE.DAT, HEYSYSOP.LOG
  std::string listingDirectory;  // SFFILES.<area> for areas of listing kind 1
  double uploadCreditFactor = 0;
};

// SFSYSTEM.DAT, first record.
struct SystemRecord {
  bool properCaseDescriptions = false;
};

// Fills `record` from SFNODE.DAT in `directory` (up to 67 characters of it).
uint8_t ReadNodeRecord(SharedAccess& access, std::string_view directory, NodeRecord& record);
// Fills `record` from SFSYSTEM.DAT in `directory` (start-up passes systemDirectory).
uint8_t ReadSystemRecord(SharedAccess& access, std::string_view directory, SystemRecord& record);

// The door-log message for a failed read, marker included
// ("\xF0  Unable to find SFNODE.DAT!"); empty for code 0 or an unknown code.
// `fileName` is "SFNODE.DAT" or "SFSYSTEM.DAT".
std::string RecordReadFailureMessage(uint8_t code, std::string_view fileName);

// Decoders of single records, for the readers and for tools that check them.
NodeRecord DecodeNodeRecord(std::span<const uint8_t, kBbsRecordSize> bytes);
SystemRecord DecodeSystemRecord(std::span<const uint8_t, kBbsRecordSize> bytes);

}  // namespace bbs
