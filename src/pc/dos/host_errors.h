#pragma once

#include <cstdint>

namespace pc::dos {

// The DOS error code a failed host call stands for.
uint16_t DosErrorFromErrno(int hostError);

}  // namespace pc::dos
