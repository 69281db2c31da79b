#pragma once

#include <cstdint>
#include <string_view>

#include "pc/dos/file_system.h"

namespace bbs {

// Writes all of `text` at the handle's position in one DOS write. A write
// that comes up short is a full disk (kDiskFull); otherwise the DOS result.
uint16_t WriteWhole(pc::dos::FileSystem& files, pc::dos::Handle handle, std::string_view text);

}  // namespace bbs
