/*
 * Checks the decoding of six-byte Pascal reals into doubles.
 */
#include "bbs/real48.h"

#include <gtest/gtest.h>

#include <array>

namespace bbs {
namespace {

TEST(DecodeReal48, ReadsExponentFractionAndSign) {
  struct Case {
    std::array<uint8_t, 6> bytes;
    double value;
  };
  // The first byte is the exponent plus 129, the last byte's top bit the sign. 0x8E gives 142 -
  // 129 = 13, and 0x61 adds 97/128, so 8192 * 1.7578125 = 14400.
  const Case cases[] = {
      {{0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}, 0.0},  // exponent 0 is zero, whatever follows
      {{0x81, 0, 0, 0, 0, 0x00}, 1.0},
      {{0x81, 0, 0, 0, 0, 0x80}, -1.0},
      {{0x80, 0, 0, 0, 0, 0x00}, 0.5},
      {{0x82, 0, 0, 0, 0, 0x20}, 2.5},      // 2 * 1.25
      {{0x8E, 0, 0, 0, 0, 0x61}, 14400.0},  // 04:00 in seconds: 2^13 * 1.7578125
      {{0x81, 0, 0, 0, 0, 0x40}, 1.5},
      {{0x81, 0x01, 0, 0, 0, 0}, 1.0 + 1.0 / 549755813888.0},  // lowest fraction bit
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(DecodeReal48(c.bytes), c.value) << c.value;
}

}  // namespace
}  // namespace bbs
