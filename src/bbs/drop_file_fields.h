#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bbs {

// The conversions the drop-file readers apply to a line.

// Blanks around it removed, then a signed 32-bit decimal; anything else is 0.
int32_t DropFileNumber(std::string_view line);
// The line upper-cased (blanks kept) equal to `word`.
bool DropFileBoolean(std::string_view line, std::string_view word);
// The line cut to the field's length.
std::string DropFileString(std::string_view line, size_t maxLength);

// A 32-bit value kept in a narrower field: its low bits.
inline int16_t Low16(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}
inline uint8_t Low8(int32_t value) {
  return static_cast<uint8_t>(value);
}
// A product in DOOR.SYS units, kept in 32 bits as the door's arithmetic keeps it.
inline int32_t Wrap32(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace bbs
