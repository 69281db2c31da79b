// Sharing against another node, the duplicate handle, hidden and system
// files, devices and the drive data.
#include <gtest/gtest.h>

#include "dos_fixture.h"
#include "pc/dos/character_device.h"
#include "pc/dos/drive_data.h"

namespace pc::dos {
namespace {

// In binary this is 1 001 0010: the top bit asks that the handle not be inherited, 001 is deny
// all, and 010 is read and write access.
constexpr uint8_t kDenyAllReadWrite = 0x92;

// The inherited `files` plays the first node and OtherNode builds the second, so a test can open
// one host file from both sides.
class DosAdditions : public DosTest {
 protected:
  // Another node: its own DOS over the same directory.
  std::unique_ptr<FileSystem> OtherNode() {
    // Only the directory path is handed to the second file system. It gets no reference to `files`
    // or its handles, so a refusal it reports can't come from looking in the first one's handle
    // table.
    FileSystemSetup setup;
    setup.drives.push_back({'C', drive.path().string()});
    setup.hostCurrentDirectory = drive.path().string();
    return std::make_unique<FileSystem>(setup);
  }
};

TEST_F(DosAdditions, ADenyAllFileCannotBeOpenedOrRecreatedByAnotherNode) {
  ASSERT_EQ(WriteAll("C:\\TANDREL.SWP", "the first node's image"), kOk);
  auto held = files->Open("C:\\TANDREL.SWP", kDenyAllReadWrite);
  ASSERT_TRUE(held.ok());

  auto other = OtherNode();
  EXPECT_EQ(other->Open("C:\\TANDREL.SWP", OpenMode(kReadAccess, kDenyNone)).error,
            kSharingViolation);
  EXPECT_EQ(other->Open("C:\\TANDREL.SWP", kDenyAllReadWrite).error, kSharingViolation);
  // Create empties a file that exists, so the refusal has to come before the truncation. The read
  // below catches a version that reports the error but has already cut the file.
  EXPECT_EQ(other->Create("C:\\TANDREL.SWP", kHidden | kSystem).error, kSharingViolation);
  EXPECT_EQ(drive.Read("TANDREL.SWP"), "the first node's image");  // not emptied

  // Closing has to give up the denial along with the handle, or the same open by the other node
  // would still fail.
  ASSERT_EQ(files->Close(held.value), kOk);
  auto later = other->Open("C:\\TANDREL.SWP", kDenyAllReadWrite);
  EXPECT_TRUE(later.ok());
  // This handle is itself deny-all, so it must be closed before the shared opens that follow.
  other->Close(later.value);
  // Files opened without deny-all stay open to all.
  auto first = files->Open("C:\\TANDREL.SWP", OpenMode(kReadAccess, kDenyNone));
  auto second = other->Open("C:\\TANDREL.SWP", OpenMode(kReadAccess, kDenyNone));
  EXPECT_TRUE(first.ok() && second.ok());
}

TEST_F(DosAdditions, ADuplicateHandleSharesThePositionAndClosingItKeepsTheFile) {
  auto created = files->Create("C:\\IMAGE.BIN", kHidden | kSystem);
  ASSERT_TRUE(created.ok());
  ASSERT_EQ(files->Write(created.value, Bytes("abc")).value, 3u);
  auto duplicate = files->Duplicate(created.value);
  ASSERT_TRUE(duplicate.ok());
  EXPECT_NE(duplicate.value, created.value);
  // The two handles have one position between them: "abc" left it at 3, so "def" goes to bytes 3
  // to 5. With a position of its own starting at 0, the duplicate would overwrite "abc".
  ASSERT_EQ(files->Write(duplicate.value, Bytes("def")).value, 3u);
  EXPECT_EQ(files->Close(duplicate.value), kOk);
  EXPECT_EQ(drive.Read("IMAGE.BIN"), "abcdef");  // committed, and the first handle lives
  // The position is still 6 after the duplicate is closed, so "g" is appended as the seventh byte.
  EXPECT_EQ(files->Write(created.value, Bytes("g")).value, 1u);
  EXPECT_EQ(files->Close(created.value), kOk);
  EXPECT_EQ(drive.Read("IMAGE.BIN"), "abcdefg");
  // The mask leaves out other bits, such as the archive bit that Create may add.
  EXPECT_EQ(files->GetAttributes("C:\\IMAGE.BIN").value & (kHidden | kSystem), kHidden | kSystem);
  // Handle 19 isn't open here, so there is nothing to duplicate.
  EXPECT_EQ(files->Duplicate(19).error, kInvalidHandle);
}

// Collects what is written to it and reports the full length as written, so a test can compare the
// text that reached the device.
class RecordingDevice final : public CharacterDevice {
 public:
  std::string_view name() const override { return "RECDEV"; }
  DosResult<uint32_t> Write(std::span<const uint8_t> data) override {
    written.append(reinterpret_cast<const char*>(data.data()), data.size());
    return {kOk, static_cast<uint32_t>(data.size())};
  }
  std::string written;
};

TEST_F(DosAdditions, DevicesOpenByNameInEveryDirectoryAndAnswerIoctl) {
  // AddDevice gets a reference to this local object and later writes land in it, so it has to stay
  // alive for as long as `files` can reach it.
  RecordingDevice device;
  files->AddDevice(device);
  // The directory doesn't exist, the name is in lower case and it has an extension. The open
  // succeeds only if the device is matched by its bare name before any directory is looked up.
  auto handle = files->Open("C:\\NO\\SUCH\\recdev.txt", OpenMode(kWriteAccess));
  ASSERT_TRUE(handle.ok());
  EXPECT_EQ(files->Write(handle.value, Bytes("hello")).value, 5u);
  EXPECT_EQ(device.written, "hello");
  EXPECT_EQ(files->DeviceInformation(handle.value).value & kDeviceIsCharacterDevice,
            kDeviceIsCharacterDevice);
  EXPECT_TRUE(files->OutputReady(handle.value).value);
  EXPECT_FALSE(files->IsRemote(handle.value).value);

  ASSERT_EQ(WriteAll("C:\\PLAIN.TXT", "x"), kOk);
  auto plain = files->Open("C:\\PLAIN.TXT", kReadAccess);
  EXPECT_EQ(files->DeviceInformation(plain.value).value, 2);  // a file on drive C:
  files->Close(plain.value);

  // A standard handle can be bound to a device without an open. The text written through it joins
  // what the opened handle wrote, since both lead to the same object.
  files->AttachStandardHandle(2, device);
  EXPECT_EQ(files->Write(2, Bytes("!")).value, 1u);
  EXPECT_EQ(device.written, "hello!");
  files->RemoveDevice(device);
  // Removing the device also invalidates handles opened on it earlier, so a late write gets an
  // error and doesn't reach the device.
  EXPECT_EQ(files->Write(handle.value, Bytes("gone")).error, kInvalidHandle);
  // With the device gone the name is an ordinary file name, and no such file exists.
  EXPECT_FALSE(files->Open("C:\\RECDEV", OpenMode(kWriteAccess)).ok());
}

TEST_F(DosAdditions, DriveDataOfFixedAndFloppyDrivesAndTheHostsFreeSpace) {
  FileSystemSetup setup;
  // Both letters lead to the same directory, so the differing answers below come from the floppy
  // list and not from the host.
  setup.drives = {{'A', drive.path().string()}, {'C', drive.path().string()}};
  setup.floppyDrives = {'A'};
  FileSystem twoDrives(setup);
  DriveData data(twoDrives);

  EXPECT_EQ(data.MediaDescriptor('A').value, 0xF0);
  EXPECT_EQ(data.ParameterBlock('A').value.highestCluster, 2848);
  EXPECT_EQ(data.MediaDescriptor('C').value, 0xF8);
  // A lower-case letter is accepted, and the block numbers drives from A: as 0, which makes C: 2.
  EXPECT_EQ(data.ParameterBlock('c').value.drive, 2);
  EXPECT_EQ(data.ParameterBlock('D').error, kInvalidDrive);
  EXPECT_EQ(data.FreeSpace('D').error, kInvalidDrive);

  auto space = data.FreeSpace('C');
  ASSERT_TRUE(space.ok());
  EXPECT_EQ(space.value.bytesPerSector, 512);
  EXPECT_GT(space.value.FreeBytes(), 0u);
  // The bound is 65535 clusters of 32768 bytes, 2147450880 bytes, just under 2 GiB; a larger host
  // disk must be reported as no more than this.
  EXPECT_LE(space.value.FreeBytes(), 0xFFFFull * 32768);  // as DOS counts a large disk
  EXPECT_LE(space.value.freeClusters, space.value.totalClusters);

  // Replaces the host's figure with a fixed one: 40960 bytes, or 80 sectors of 512.
  data.SetFreeBytes('C', 40960);
  EXPECT_EQ(data.FreeSpace('C').value.FreeBytes(), 40960u);
  // The setup names no current directory and lists A: first, yet drive 0 is expected to give the
  // figure set for C:.
  EXPECT_EQ(data.FreeSpace(0).value.FreeBytes(), 40960u);  // the current drive
}

}  // namespace
}  // namespace pc::dos
