/*
 * Exercises ExpandedMemory directly as a page allocator with a four-page frame, then as a device
 * that programs find by name through the file system. Pages are allocated to a handle, mapped into
 * the frame by logical and physical number, and read or written through the frame. A handle's page
 * map can be saved and restored, and a saved map affects which later calls succeed.
 */
#include "pc/ems/expanded_memory.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pc/dos/character_device.h"
#include "sim_machine.h"

namespace pc::ems {
namespace {

TEST(ExpandedMemory, PagesComeAndGoInHandlesSizedByTheKilobytes) {
  // Pages are 16 KB, so 1024 KB makes 64; the requests for 10 and 54 below use them up exactly.
  ExpandedMemory ems(1024);
  EXPECT_EQ(ems.Status(), kEmsOk);
  EXPECT_EQ(ems.Version().value, 0x40);
  EXPECT_EQ(ems.PageFrameSegment().value, ExpandedMemory::kFrameSegment);
  EXPECT_EQ(ems.UnallocatedPages().value.total, 64);

  auto first = ems.Allocate(10);
  auto second = ems.Allocate(54);
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first.value, second.value);
  EXPECT_EQ(ems.UnallocatedPages().value.unallocated, 0);
  EXPECT_EQ(ems.Deallocate(first.value), kEmsOk);
  EXPECT_EQ(ems.UnallocatedPages().value.unallocated, 10);
}

TEST(ExpandedMemory, TheFrameShowsTheMappedLogicalPagesThemselves) {
  ExpandedMemory ems(256);
  uint16_t handle = ems.Allocate(3).value;
  ASSERT_EQ(ems.Map(handle, 2, 0), kEmsOk);
  std::fill_n(ems.PhysicalPage(0).begin(), 100, 0x5A);
  // Logical page 0 was not filled, so the 0x5A bytes must leave the frame when it replaces page 2
  // there.
  ASSERT_EQ(ems.Map(handle, 0, 0), kEmsOk);
  EXPECT_NE(ems.PhysicalPage(0)[0], 0x5A);

  // Logical page 2 seen through another physical page keeps what was written.
  ASSERT_EQ(ems.Map(handle, 2, 3), kEmsOk);
  EXPECT_EQ(ems.PhysicalPage(3)[99], 0x5A);
  EXPECT_EQ(ems.PhysicalPage(3).size(), ExpandedMemory::kPageBytes);
  // Physical pages are numbered 0 to 3; one beyond gives an empty span, not an error code.
  EXPECT_TRUE(ems.PhysicalPage(4).empty());

  // The saved map comes back whole; unmapped pages show no page's bytes.
  ASSERT_EQ(ems.SavePageMap(handle), kEmsOk);
  ASSERT_EQ(ems.Map(handle, ExpandedMemory::kUnmap, 3), kEmsOk);
  EXPECT_EQ(ems.PhysicalPage(3)[99], 0xFF);
  ASSERT_EQ(ems.RestorePageMap(handle), kEmsOk);
  EXPECT_EQ(ems.PhysicalPage(3)[99], 0x5A);
}

TEST(ExpandedMemory, AnswersLimErrorCodes) {
  ExpandedMemory ems(64);  // four pages
  uint16_t handle = ems.Allocate(2).value;
  const uint16_t bad = handle + 7;
  EXPECT_EQ(ems.Allocate(0).status, kEmsZeroPages);
  // Two of the four pages are free: 5 is more than the machine has at all, while 3 is only more
  // than is left, and the two have different codes.
  EXPECT_EQ(ems.Allocate(5).status, kEmsTooFewTotalPages);
  EXPECT_EQ(ems.Allocate(3).status, kEmsTooFewFreePages);
  EXPECT_EQ(ems.Map(bad, 0, 0), kEmsInvalidHandle);
  // A handle with two pages has logical pages 0 and 1, so 2 is the first number out of range.
  EXPECT_EQ(ems.Map(handle, 2, 0), kEmsLogicalPageOutOfRange);
  EXPECT_EQ(ems.Map(handle, 0, 4), kEmsPhysicalPageOutOfRange);
  EXPECT_EQ(ems.Deallocate(bad), kEmsInvalidHandle);
  EXPECT_EQ(ems.SavePageMap(bad), kEmsInvalidHandle);
  EXPECT_EQ(ems.RestorePageMap(handle), kEmsNoSavedMap);
  ASSERT_EQ(ems.SavePageMap(handle), kEmsOk);
  EXPECT_EQ(ems.SavePageMap(handle), kEmsMapAlreadySaved);
  // A saved map blocks the release of its handle. Restoring uses the saved map up, and after that
  // the same call succeeds.
  EXPECT_EQ(ems.Deallocate(handle), kEmsMapContextSaved);
  ASSERT_EQ(ems.RestorePageMap(handle), kEmsOk);
  EXPECT_EQ(ems.Deallocate(handle), kEmsOk);
  EXPECT_EQ(ems.Map(handle, 0, 0), kEmsInvalidHandle);
}

TEST(ExpandedMemoryDriver, IsADeviceOnlyWhenTheMachineFileGivesItMemory) {
  for (bool withEms : {true, false}) {
    sim::SimOptions options;
    options.machineFile = withEms ? "[ems]\nkilobytes = 512\n" : "[ems]\nkilobytes = 0\n";
    sim::SimMachine sim(options);
    dos::FileSystem& files = sim.machine().files();
    auto handle = files.Open("C:\\ANY\\EMMXXXX0", 0x02);
    EXPECT_EQ(handle.ok(), withEms);
    EXPECT_EQ(sim.machine().ems() != nullptr, withEms);
    if (!withEms) continue;
    // 512 KB / 16 KB = 32 pages.
    EXPECT_EQ(sim.machine().ems()->UnallocatedPages().value.total, 32);
    EXPECT_TRUE(files.DeviceInformation(handle.value).value & dos::kDeviceIsCharacterDevice);
    EXPECT_TRUE(files.OutputReady(handle.value).value);
    EXPECT_FALSE(files.IsRemote(handle.value).value);
    EXPECT_EQ(files.Close(handle.value), dos::kOk);
  }
}

}  // namespace
}  // namespace pc::ems
