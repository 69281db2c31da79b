#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace mkbbs {

inline constexpr size_t kRecordSize = 256;
inline constexpr size_t kEventRecordSize = 9;
using Record = std::array<uint8_t, kRecordSize>;
using EventBytes = std::array<uint8_t, kEventRecordSize>;

// The BBS's 6-byte real for a value (exponent biased by 129, fraction least
// significant byte first, sign in the top bit of the last byte).
std::array<uint8_t, 6> EncodeReal48(double value);

// Writes a length-prefixed string into a record field of `room` characters.
void PutString(Record& record, size_t offset, std::string_view text, size_t room);

struct NodeFields {
  std::string systemDirectory;   // at most 28 characters
  std::string listingDirectory;  // at most 155 characters
  double uploadCreditFactor = 1.0;
};
Record NodeRecordBytes(const NodeFields& fields, uint64_t seed);

Record SystemRecordBytes(bool properCaseDescriptions, uint64_t seed);

struct AreaFields {
  int16_t accessLevel = 0;
  std::string name;       // at most 40 characters
  std::string directory;  // at most 121 characters
  bool visibleToAll = false;
  bool exactLevel = false;
  uint8_t listingKind = 0;
};
Record AreaRecordBytes(const AreaFields& fields, uint64_t seed);

struct EventFields {
  uint8_t kind = 0;  // 2: a timed event
  double timeSeconds = 0;
  uint8_t day = 7;  // 0-6 Sunday-Saturday, 7 every day
};
EventBytes EventRecordBytes(const EventFields& fields);

}  // namespace mkbbs
