#pragma once

#include <cstdint>

namespace pc {

// A runtime error raised by the program's own checks (a failed range check,
// an I/O error the program does not handle). Thrown, and caught only at the
// top of the run, which records it as the machine's runtime error.
struct RuntimeFailure {
  uint16_t number = 0;
  uint32_t address = 0;  // offset of the failing code in the program image
};

// Offset of a code address from the start of the program image.
uint32_t ImageOffsetOf(const void* code);

// Throws RuntimeFailure with the number and the address of the caller.
[[noreturn]] void RaiseRuntimeError(uint16_t number);

}  // namespace pc
