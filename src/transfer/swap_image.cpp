/*
 * Copies an image held in memory to expanded memory or to an open file, and back again. The EMS
 * pair share EachEmsPage, which maps one page at a time and leaves the direction of the copy to a
 * lambda. The file pair rewind the handle and move fixed chunks until the image is done or a call
 * falls short. Both directions cut the image up alike, so a span of the same size gets the same
 * bytes back at the same offsets.
 */
#include "transfer/swap_image.h"

#include <algorithm>
#include <cstring>

#include "pc/ems/expanded_memory.h"

namespace transfer {
namespace {

using pc::ems::ExpandedMemory;
// DOS reads and writes take a 16-bit byte count, which 32768 fits.
constexpr size_t kFileChunk = 32768;

// Runs one pass over the image a page at a time, the page map saved around it.
template <typename CopyPage>
bool EachEmsPage(pc::Machine& machine, uint16_t handle, size_t bytes, CopyPage copyPage) {
  ExpandedMemory* ems = machine.ems();
  if (ems == nullptr || ems->SavePageMap(handle) != pc::ems::kEmsOk) return false;
  bool done = true;
  // Page and offset advance together: 40000 bytes fill pages 0 and 1 (16384 each) and 7232 bytes
  // of page 2. An empty image maps nothing and gives true.
  for (size_t offset = 0, page = 0; offset < bytes; offset += ExpandedMemory::kPageBytes, ++page) {
    if (ems->Map(handle, static_cast<uint16_t>(page), 0) != pc::ems::kEmsOk) {
      done = false;
      break;
    }
    size_t length = std::min<size_t>(ExpandedMemory::kPageBytes, bytes - offset);
    copyPage(ems->PhysicalPage(0).first(length), offset);
  }
  // Reached after a failed Map too, so that a broken pass does not leave the image's page in the
  // frame.
  ems->RestorePageMap(handle);
  return done;
}

}  // namespace

bool CopyImageToEms(pc::Machine& machine, uint16_t handle, std::span<const uint8_t> image) {
  return EachEmsPage(machine, handle, image.size(), [&](std::span<uint8_t> frame, size_t offset) {
    std::memcpy(frame.data(), image.data() + offset, frame.size());
  });
}

bool CopyImageFromEms(pc::Machine& machine, uint16_t handle, std::span<uint8_t> image) {
  return EachEmsPage(machine, handle, image.size(), [&](std::span<uint8_t> frame, size_t offset) {
    std::memcpy(image.data() + offset, frame.data(), frame.size());
  });
}

bool CopyImageToFile(pc::Machine& machine, uint16_t handle, std::span<const uint8_t> image) {
  pc::dos::FileSystem& files = machine.files();
  if (!files.Seek(handle, 0, pc::dos::kFromStart).ok()) return false;
  for (size_t offset = 0; offset < image.size(); offset += kFileChunk) {
    auto chunk = image.subspan(offset, std::min(kFileChunk, image.size() - offset));
    auto written = files.Write(handle, chunk);
    // DOS reports a full disk as a successful write with a smaller count, so the count is compared
    // too.
    if (!written.ok() || written.value != chunk.size()) return false;
  }
  // Closing the duplicate updates the directory entry while the handle itself stays open for
  // reading the image back.
  auto duplicate = files.Duplicate(handle);
  if (duplicate.ok()) files.Close(duplicate.value);
  return true;
}

bool CopyImageFromFile(pc::Machine& machine, uint16_t handle, std::span<uint8_t> image) {
  pc::dos::FileSystem& files = machine.files();
  if (!files.Seek(handle, 0, pc::dos::kFromStart).ok()) return false;
  for (size_t offset = 0; offset < image.size(); offset += kFileChunk) {
    auto chunk = image.subspan(offset, std::min(kFileChunk, image.size() - offset));
    auto read = files.Read(handle, chunk);
    // A smaller count means the file ended before the image was full; chunks already read stay in
    // the image.
    if (!read.ok() || read.value != chunk.size()) return false;
  }
  return true;
}

}  // namespace transfer
