#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace pc::ems {

// Status codes in AH after INT 67h, as LIM drivers number them.
enum EmsStatus : uint8_t {
  kEmsOk = 0x00,
  kEmsInvalidHandle = 0x83,
  kEmsUndefinedFunction = 0x84,
  kEmsNoMoreHandles = 0x85,
  kEmsMapContextSaved = 0x86,  // deallocating a handle whose page map is saved
  kEmsTooFewTotalPages = 0x87,
  kEmsTooFewFreePages = 0x88,
  kEmsZeroPages = 0x89,
  kEmsLogicalPageOutOfRange = 0x8A,
  kEmsPhysicalPageOutOfRange = 0x8B,
  kEmsMapAlreadySaved = 0x8D,
  kEmsNoSavedMap = 0x8E,
};

template <typename T>
struct EmsResult {
  uint8_t status = kEmsOk;
  T value{};
  bool ok() const { return status == kEmsOk; }
};

struct PageCounts {
  uint16_t unallocated = 0;  // BX of function 42h
  uint16_t total = 0;        // DX
};

// A LIM 4.0 expanded-memory driver: 16 KB logical pages in handles, seen
// through a 64 KB page frame above conventional memory whose four physical
// pages show the logical pages mapped into them. Copying into a physical page
// writes the mapped logical page itself.
class ExpandedMemory {
 public:
  static constexpr uint32_t kPageBytes = 16384;
  static constexpr uint8_t kPhysicalPages = 4;
  static constexpr uint16_t kFrameSegment = 0xD000;
  static constexpr uint8_t kVersion = 0x40;
  static constexpr uint16_t kUnmap = 0xFFFF;

  explicit ExpandedMemory(uint32_t kilobytes);

  uint8_t Status() const { return kEmsOk; }        // 40h
  EmsResult<uint16_t> PageFrameSegment() const;    // 41h
  EmsResult<PageCounts> UnallocatedPages() const;  // 42h
  EmsResult<uint16_t> Allocate(uint16_t pages);    // 43h: the handle
  // 44h; logical page kUnmap leaves the physical page unmapped.
  uint8_t Map(uint16_t handle, uint16_t logicalPage, uint8_t physicalPage);
  uint8_t Deallocate(uint16_t handle);      // 45h
  EmsResult<uint8_t> Version() const;       // 46h: BCD, 40h for 4.0
  uint8_t SavePageMap(uint16_t handle);     // 47h
  uint8_t RestorePageMap(uint16_t handle);  // 48h

  // The 16 KB that physical page n of the frame shows now; empty for n > 3.
  std::span<uint8_t> PhysicalPage(uint8_t physicalPage);

 private:
  using Page = std::array<uint8_t, kPageBytes>;
  using PageMap =
      std::array<std::optional<uint32_t>, kPhysicalPages>;  // pool page per physical page

  bool ValidHandle(uint16_t handle) const;

  uint32_t totalPages_;
  std::vector<std::unique_ptr<Page>> pool_;            // made when first allocated
  std::vector<uint32_t> freePages_;                    // pool indices
  std::map<uint16_t, std::vector<uint32_t>> handles_;  // handle -> its pages, in logical order
  std::map<uint16_t, PageMap> savedMaps_;
  PageMap mapped_{};
  std::array<Page, kPhysicalPages> unmappedWindow_{};
};

}  // namespace pc::ems
