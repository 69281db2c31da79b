/*
 * Keeps expanded memory as a pool of 16 KB pages and hands out pool indices, not pointers.
 * Allocate moves indices from the free list to a handle, Map puts one of them in a window slot,
 * and PhysicalPage follows the slot to the storage. Saving and restoring a page map copies just
 * those slots, never page contents.
 */
#include "pc/ems/expanded_memory.h"

#include <algorithm>

namespace pc::ems {
namespace {

// Handle 0 belongs to the operating system; programs get 1 to 254.
constexpr uint16_t kFirstHandle = 1;
constexpr uint16_t kLastHandle = 254;

}  // namespace

// Rounds down to whole pages: 1000 KB gives 1000 / 16 = 62.
ExpandedMemory::ExpandedMemory(uint32_t kilobytes) : totalPages_(kilobytes / (kPageBytes / 1024)) {
  // Page counts are reported in 16 bits, so the total must fit.
  totalPages_ = std::min<uint32_t>(totalPages_, 0xFFFF);
  pool_.resize(totalPages_);
  freePages_.reserve(totalPages_);
  // Pushed from the highest down, so that pop_back hands out page 0 first.
  for (uint32_t page = totalPages_; page > 0; --page) freePages_.push_back(page - 1);
  for (Page& page : unmappedWindow_) page.fill(0xFF);  // nothing drives the bus there
}

EmsResult<uint16_t> ExpandedMemory::PageFrameSegment() const {
  return {kEmsOk, kFrameSegment};
}

EmsResult<PageCounts> ExpandedMemory::UnallocatedPages() const {
  return {kEmsOk, {static_cast<uint16_t>(freePages_.size()), static_cast<uint16_t>(totalPages_)}};
}

EmsResult<uint16_t> ExpandedMemory::Allocate(uint16_t pages) {
  if (pages == 0) return {kEmsZeroPages, 0};
  // Tested before the free count, so a request that could never be met gets its own status.
  if (pages > totalPages_) return {kEmsTooFewTotalPages, 0};
  if (pages > freePages_.size()) return {kEmsTooFewFreePages, 0};
  // Takes the lowest unused number, so a deallocated handle is given out again.
  uint16_t handle = kFirstHandle;
  while (handle <= kLastHandle && handles_.count(handle)) ++handle;
  if (handle > kLastHandle) return {kEmsNoMoreHandles, 0};
  std::vector<uint32_t>& owned = handles_[handle];
  for (uint16_t i = 0; i < pages; ++i) {
    uint32_t page = freePages_.back();
    freePages_.pop_back();
    // Storage stays in the pool after deallocation; a page allocated again keeps its old bytes.
    if (!pool_[page]) pool_[page] = std::make_unique<Page>();
    owned.push_back(page);
  }
  return {kEmsOk, handle};
}

bool ExpandedMemory::ValidHandle(uint16_t handle) const {
  return handles_.count(handle) > 0;
}

uint8_t ExpandedMemory::Map(uint16_t handle, uint16_t logicalPage, uint8_t physicalPage) {
  if (!ValidHandle(handle)) return kEmsInvalidHandle;
  if (physicalPage >= kPhysicalPages) return kEmsPhysicalPageOutOfRange;
  if (logicalPage == kUnmap) {
    mapped_[physicalPage].reset();
    return kEmsOk;
  }
  const std::vector<uint32_t>& owned = handles_.at(handle);
  if (logicalPage >= owned.size()) return kEmsLogicalPageOutOfRange;
  mapped_[physicalPage] = owned[logicalPage];
  return kEmsOk;
}

uint8_t ExpandedMemory::Deallocate(uint16_t handle) {
  if (!ValidHandle(handle)) return kEmsInvalidHandle;
  // The saved map must be restored first, which also drops it.
  if (savedMaps_.count(handle)) return kEmsMapContextSaved;
  for (uint32_t page : handles_.at(handle)) {
    // A freed page must leave the window too, or writes there would reach its next owner.
    for (auto& physical : mapped_) {
      if (physical == page) physical.reset();
    }
    freePages_.push_back(page);
  }
  handles_.erase(handle);
  return kEmsOk;
}

EmsResult<uint8_t> ExpandedMemory::Version() const {
  return {kEmsOk, kVersion};
}

uint8_t ExpandedMemory::SavePageMap(uint16_t handle) {
  if (!ValidHandle(handle)) return kEmsInvalidHandle;
  if (savedMaps_.count(handle)) return kEmsMapAlreadySaved;
  savedMaps_[handle] = mapped_;
  return kEmsOk;
}

uint8_t ExpandedMemory::RestorePageMap(uint16_t handle) {
  if (!ValidHandle(handle)) return kEmsInvalidHandle;
  auto saved = savedMaps_.find(handle);
  if (saved == savedMaps_.end()) return kEmsNoSavedMap;
  mapped_ = saved->second;
  savedMaps_.erase(saved);
  return kEmsOk;
}

std::span<uint8_t> ExpandedMemory::PhysicalPage(uint8_t physicalPage) {
  if (physicalPage >= kPhysicalPages) return {};
  // The span refers to the pool page itself, so two slots mapped to one page share their bytes.
  if (mapped_[physicalPage]) return *pool_[*mapped_[physicalPage]];
  return unmappedWindow_[physicalPage];
}

}  // namespace pc::ems
