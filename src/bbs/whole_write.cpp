/*
 * Writes text through a single DOS write and turns a short count, which DOS reports as success,
 * into a disk-full error.
 */
#include "bbs/whole_write.h"

#include <span>

namespace bbs {

uint16_t WriteWhole(pc::dos::FileSystem& files, pc::dos::Handle handle, std::string_view text) {
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  auto written = files.Write(handle, bytes);
  if (!written.ok()) return written.error;
  return written.value == bytes.size() ? uint16_t{pc::dos::kOk} : uint16_t{pc::dos::kDiskFull};
}

}  // namespace bbs
