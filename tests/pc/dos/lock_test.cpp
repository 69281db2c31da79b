#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "dos_fixture.h"
#include "pc/dos/text_file.h"

namespace pc::dos {
namespace {

// A second process that holds an fcntl lock on a region of a file until it
// is told to let go.
class LockingChild {
 public:
  LockingChild(const std::string& hostPath, short type, off_t start, off_t length) {
    if (pipe(ready_) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) RunChild(hostPath, type, start, length);
    close(ready_[1]);
    close(release_[0]);
    char answer = 0;
    locked_ = read(ready_[0], &answer, 1) == 1 && answer == 'L';
    close(ready_[0]);
  }

  ~LockingChild() { Release(); }

  bool locked() const { return locked_; }

  void Release() {
    if (pid_ <= 0) return;
    close(release_[1]);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  [[noreturn]] void RunChild(const std::string& hostPath, short type, off_t start, off_t length) {
    close(ready_[0]);
    close(release_[1]);
    int descriptor = open(hostPath.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    char answer = descriptor >= 0 && fcntl(descriptor, F_SETLK, &lock) == 0 ? 'L' : 'F';
    if (write(ready_[1], &answer, 1) != 1) _exit(1);
    char ignored;
    while (read(release_[0], &ignored, 1) > 0) {
    }
    _exit(0);
  }

  int ready_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool locked_ = false;
};

class Locks : public DosTest {
 protected:
  Locks() { drive.Write("SFFAREA.DAT", std::string(512, 'r')); }
};

TEST_F(Locks, AReadOfARegionAnotherProcessLockedFailsWithFiveUntilReleased) {
  auto handle = files->Open("C:\\SFFAREA.DAT", OpenMode(kReadAccess, kDenyNone));
  ASSERT_TRUE(handle.ok());
  LockingChild child(Host("SFFAREA.DAT"), F_WRLCK, 256, 256);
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
  LockingChild child(Host("SFFAREA.DAT"), F_RDLCK, 0, 0);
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
  LockingChild child(Host("TEXT.TXT"), F_WRLCK, 4096, 0);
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
