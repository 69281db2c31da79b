#include "pc/runtime_failure.h"

#include <cstdint>

// Where the linker puts the start of the program image and the end of its code.
extern "C" const char __executable_start;
extern "C" const char etext;

namespace pc {

uint32_t ImageOffsetOf(const void* code) {
  auto address = reinterpret_cast<uintptr_t>(code);
  auto start = reinterpret_cast<uintptr_t>(&__executable_start);
  auto end = reinterpret_cast<uintptr_t>(&etext);
  // Code outside the image (a shared library) has no place in it.
  if (address < start || address >= end) return 0;
  return static_cast<uint32_t>(address - start);
}

__attribute__((noinline)) void RaiseRuntimeError(uint16_t number) {
  const void* caller = __builtin_extract_return_addr(__builtin_return_address(0));
  throw RuntimeFailure{number, ImageOffsetOf(caller)};
}

}  // namespace pc
