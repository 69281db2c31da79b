/*
 * Checks how DOS reads and writes fare when another process holds a lock on part of the host file.
 * Each test opens the file first, starts a LockingProcess on a byte range and confirms locked()
 * before relying on a refusal. It then provokes the error, calls Release() and repeats the same
 * call, which must succeed as though the refusal had moved nothing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "dos_fixture.h"
#include "locking_process.h"
#include "pc/dos/text_file.h"

namespace pc::dos {
namespace {

using sim::LockingProcess;

class Locks : public DosTest {
 protected:
  // 512 bytes make two records of 256, so a lock at offset 256 covers exactly the second.
  Locks() { drive.Write("SFFAREA.DAT", std::string(512, 'r')); }
};

TEST_F(Locks, AReadOfARegionAnotherProcessLockedFailsWithFiveUntilReleased) {
  auto handle = files->Open("C:\\SFFAREA.DAT", OpenMode(kReadAccess, kDenyNone));
  ASSERT_TRUE(handle.ok());
  LockingProcess child(Host("SFFAREA.DAT"), 256, 256);
  ASSERT_TRUE(child.locked());

  std::vector<uint8_t> record(256);
  EXPECT_EQ(files->Read(handle.value, record).value, 256u);  // record 0 is free
  EXPECT_EQ(files->Read(handle.value, record).error, kAccessDenied);
  EXPECT_EQ(files->Seek(handle.value, 0, kFromCurrent).value, 256u);  // nothing consumed

  child.Release();
  auto retried = files->Read(handle.value, record);
  EXPECT_EQ(retried.error, kOk);
  EXPECT_EQ(retried.value, 256u);
  files->Close(handle.value);
}

TEST_F(Locks, ASharedLockBlocksWritesButNotReads) {
  auto handle = files->Open("C:\\SFFAREA.DAT", OpenMode(kReadWriteAccess, kDenyNone));
  ASSERT_TRUE(handle.ok());
  LockingProcess child(Host("SFFAREA.DAT"), 0, 0, LockingProcess::Kind::kRead);
  ASSERT_TRUE(child.locked());
  std::vector<uint8_t> record(16);
  EXPECT_EQ(files->Read(handle.value, record).error, kOk);
  EXPECT_EQ(files->Write(handle.value, Bytes("w")).error, kAccessDenied);
  child.Release();
  EXPECT_EQ(files->Write(handle.value, Bytes("w")).error, kOk);
  files->Close(handle.value);
}

TEST_F(Locks, ATextLineRefusedMidwayIsReadWholeOnTheRetry) {
  std::string second = std::string(4200, 'b');
  drive.Write("TEXT.TXT", "first\r\n" + second + "\r\nthird\r\n");
  TextFile file(*files);
  ASSERT_EQ(file.OpenRead("C:\\TEXT.TXT"), kOk);
  // The first line takes 7 bytes, so the second runs from offset 7 to 4206 and the lock at 4096
  // falls inside it: 4089 of its bytes lie before the locked region.
  LockingProcess child(Host("TEXT.TXT"), 4096, 0);
  ASSERT_TRUE(child.locked());
  std::string line;
  ASSERT_TRUE(file.ReadLine(line, 5000).value);
  EXPECT_EQ(line, "first");
  EXPECT_EQ(file.ReadLine(line, 5000).error, kAccessDenied);
  EXPECT_FALSE(file.AtEnd());
  child.Release();
  ASSERT_TRUE(file.ReadLine(line, 5000).value);
  EXPECT_EQ(line, second);
  ASSERT_TRUE(file.ReadLine(line, 5000).value);
  EXPECT_EQ(line, "third");
}

}  // namespace
}  // namespace pc::dos
