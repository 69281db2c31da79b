/*
 * Builds the BBS's binary records byte by byte, so their layout does not depend on the host's
 * padding or byte order. The 256-byte records start as seeded noise and have their known fields
 * laid over it at fixed offsets; event records start as zeros.
 */
#include "mkbbs/binary_records.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "mkbbs/seeded_random.h"

namespace mkbbs {
namespace {

// The bytes the door does not read carry noise, as a live BBS's records
// carry its own data there.
Record NoiseRecord(uint64_t seed) {
  SeededRandom random(seed);
  Record record;
  for (uint8_t& byte : record) byte = static_cast<uint8_t>(random.Next());
  return record;
}

void PutInt16(Record& record, size_t offset, int16_t value) {
  // Unsigned first, so the shift brings in no sign bits: -2 is stored as FE FF.
  auto bits = static_cast<uint16_t>(value);
  record[offset] = static_cast<uint8_t>(bits & 0xFF);
  record[offset + 1] = static_cast<uint8_t>(bits >> 8);
}

}  // namespace

// For 1.5, frexp gives 0.75 and exponent 1; the fraction is half of 2^39 and the biased exponent
// 129, so the bytes are 81 00 00 00 00 40. For -1.5 the last byte is C0.
std::array<uint8_t, 6> EncodeReal48(double value) {
  std::array<uint8_t, 6> bytes{};
  // Zero is six zero bytes; infinities and NaN are stored the same way.
  if (value == 0 || !std::isfinite(value)) return bytes;
  bool negative = value < 0;
  int exponent = 0;
  double mantissa = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
  // value = 2^(exponent-1) * (2 * mantissa), 2 * mantissa in [1, 2)
  auto fraction = static_cast<uint64_t>(std::llround((2 * mantissa - 1) * 549755813888.0));
  // Rounding can carry a value just below a power of two up to 2^39, one bit too many; it then
  // becomes that power, with fraction 0.
  if (fraction >> 39) {
    fraction = 0;
    ++exponent;
  }
  int biased = exponent - 1 + 129;
  // Values below 2^-128 become zero.
  if (biased <= 0) return bytes;
  bytes[0] = static_cast<uint8_t>(std::min(biased, 255));
  for (int i = 1; i <= 5; ++i) {
    bytes[i] = static_cast<uint8_t>(fraction & 0xFF);
    fraction >>= 8;
  }
  // The leading 1 is not stored, which leaves the top bit free for the sign.
  bytes[5] = static_cast<uint8_t>((bytes[5] & 0x7F) | (negative ? 0x80 : 0));
  return bytes;
}

// Longer text is cut to the room; bytes after shorter text keep their noise. The room must fit a
// one-byte length.
void PutString(Record& record, size_t offset, std::string_view text, size_t room) {
  size_t length = std::min(text.size(), room);
  record[offset] = static_cast<uint8_t>(length);
  std::copy_n(text.begin(), length, record.begin() + static_cast<std::ptrdiff_t>(offset + 1));
}

// The fields adjoin: 47 is 18 plus a length byte and 28 characters, and 203 follows in the same
// way. A wider field would run into the next.
Record NodeRecordBytes(const NodeFields& fields, uint64_t seed) {
  Record record = NoiseRecord(seed);
  PutString(record, 18, fields.systemDirectory, 28);
  PutString(record, 47, fields.listingDirectory, 155);
  auto factor = EncodeReal48(fields.uploadCreditFactor);
  std::copy(factor.begin(), factor.end(), record.begin() + 203);
  return record;
}

Record SystemRecordBytes(bool properCaseDescriptions, uint64_t seed) {
  Record record = NoiseRecord(seed);
  record[155] = properCaseDescriptions ? 1 : 0;
  return record;
}

Record AreaRecordBytes(const AreaFields& fields, uint64_t seed) {
  Record record = NoiseRecord(seed);
  PutInt16(record, 0, fields.accessLevel);
  PutString(record, 2, fields.name, 40);
  PutString(record, 43, fields.directory, 121);
  record[165] = fields.visibleToAll ? 1 : 0;
  record[166] = fields.exactLevel ? 1 : 0;
  record[167] = fields.listingKind;
  return record;
}

// Byte 1 stays zero; the time fills bytes 2 to 7.
EventBytes EventRecordBytes(const EventFields& fields) {
  EventBytes bytes{};
  bytes[0] = fields.kind;
  auto time = EncodeReal48(fields.timeSeconds);
  std::copy(time.begin(), time.end(), bytes.begin() + 2);
  bytes[8] = fields.day;
  return bytes;
}

}  // namespace mkbbs
