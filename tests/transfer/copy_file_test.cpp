/*
 * Runs CopyFile on the simulated machine's files and checks its result code, the bytes and stamp
 * of the copy, and what is left after a failure. FaultyCalls sits between CopyFile and the file
 * system: it passes calls on, makes one chosen step fail and notes the handles, open modes and
 * closes. The fixture supplies a source larger than the copy buffer and an empty target directory,
 * so the tests differ mainly in the fault they choose.
 */
#include "transfer/copy_file.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sim_machine.h"

namespace transfer {
namespace {

using pc::dos::DosResult;
using pc::dos::FileStamp;
using pc::dos::Handle;

// Names the one step that fails in a run; kNone lets the copy go through.
enum class Fault {
  kNone,
  kOpen,
  kCreate,
  kRead,
  kShortWrite,
  kWriteError,
  kGetStamp,
  kSetStamp,
  kClose
};

// The file system's own calls, with one of them failing on the destination
// (or, for open, read and the stamp, on the source).
class FaultyCalls final : public CopyFileCalls {
 public:
  FaultyCalls(pc::dos::FileSystem& files, Fault fault) : CopyFileCalls(files), fault_(fault) {}

  DosResult<Handle> Open(std::string_view path, uint8_t openMode) override {
    openModes.push_back(openMode);
    // Returns before source_ is set, so it keeps 0xFFFF and no file is open that would need
    // closing.
    if (fault_ == Fault::kOpen) return {pc::dos::kFileNotFound};
    DosResult<Handle> opened = CopyFileCalls::Open(path, openMode);
    source_ = opened.value;
    return opened;
  }
  DosResult<Handle> CreateNew(std::string_view path) override {
    if (fault_ == Fault::kCreate) return {pc::dos::kAccessDenied};
    DosResult<Handle> made = CopyFileCalls::CreateNew(path);
    destination_ = made.value;
    return made;
  }
  DosResult<uint32_t> Read(Handle handle, std::span<uint8_t> buffer) override {
    // The second read fails, not the first, so one buffer of 4096 bytes has been written by then
    // and there is a partial copy to remove.
    if (fault_ == Fault::kRead && reads_++ == 1) return {pc::dos::kReadFault};
    return CopyFileCalls::Read(handle, buffer);
  }
  DosResult<uint32_t> Write(Handle handle, std::span<const uint8_t> data) override {
    if (fault_ == Fault::kWriteError) return {pc::dos::kWriteProtected};
    // Reports success but with only half the bytes written, as DOS does when a disk fills up.
    // CopyFile can notice this only by comparing the count with what it asked for.
    if (fault_ == Fault::kShortWrite)
      return CopyFileCalls::Write(handle, data.first(data.size() / 2));
    return CopyFileCalls::Write(handle, data);
  }
  DosResult<FileStamp> GetStamp(Handle handle) override {
    if (fault_ == Fault::kGetStamp) return {pc::dos::kInvalidHandle};
    return CopyFileCalls::GetStamp(handle);
  }
  uint16_t SetStamp(Handle handle, FileStamp stamp) override {
    if (fault_ == Fault::kSetStamp) return pc::dos::kAccessDenied;
    return CopyFileCalls::SetStamp(handle, stamp);
  }
  uint16_t Close(Handle handle) override {
    ++closes[handle];
    // The handle is really closed before the failure is reported, so the fault changes only what
    // CopyFile is told and leaves no file open.
    uint16_t result = CopyFileCalls::Close(handle);
    if (fault_ == Fault::kClose && handle == destination_) return pc::dos::kWriteProtected;
    return result;
  }

  std::vector<uint8_t> openModes;
  // Counts closes per handle. Looking up a handle that was never closed gives 0, so a forgotten
  // close fails the comparison with 1 just as a double close does.
  std::map<Handle, int> closes;
  Handle source() const { return source_; }
  Handle destination() const { return destination_; }

 private:
  Fault fault_;
  int reads_ = 0;
  Handle source_ = 0xFFFF;
  Handle destination_ = 0xFFFF;
};

class CopyFileTest : public ::testing::Test {
 protected:
  CopyFileTest() {
    sim_.drive().Write("WORK/GAME.ZIP", content_);
    // CopyFile is given a file path only, so the directory it copies into must be there
    // beforehand.
    std::filesystem::create_directories(sim_.root() / "UP");
  }
  pc::dos::FileSystem& files() { return sim_.machine().files(); }
  uint16_t Copy(CopyFileCalls& calls, uint8_t openMode = 0x42) {
    return CopyFile(calls, "C:\\WORK\\GAME.ZIP", "C:\\UP\\GAME.ZIP", buffer_, openMode);
  }
  bool DestinationExists() { return std::filesystem::exists(sim_.root() / "UP/GAME.ZIP"); }

  sim::SimMachine sim_;
  // More than one buffer's worth, so that the loop goes round.
  std::string content_ = std::string(10000, 'x') + "end";
  std::array<uint8_t, 4096> buffer_{};
};

TEST_F(CopyFileTest, CopiesWithTheSourcesDateAndTimeUnderTheSharingInForce) {
  // A date 400 days back cannot be mistaken for the stamp a new file gets by itself, so equal
  // stamps prove that the source's was carried over.
  std::filesystem::last_write_time(
      sim_.root() / "WORK/GAME.ZIP",
      std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 400));
  FaultyCalls calls(files(), Fault::kNone);

  EXPECT_EQ(Copy(calls, 0x42), kCopied);

  EXPECT_EQ(sim_.drive().Read("UP/GAME.ZIP"), content_);
  EXPECT_EQ(sim_.drive().Read("WORK/GAME.ZIP"), content_);
  auto stamp = [&](const char* path) {
    DosResult<Handle> file = files().Open(path, 0);
    FileStamp value = files().GetStamp(file.value).value;
    files().Close(file.value);
    return value;
  };
  FileStamp source = stamp("C:\\WORK\\GAME.ZIP");
  FileStamp copied = stamp("C:\\UP\\GAME.ZIP");
  EXPECT_EQ(copied.date, source.date);
  EXPECT_EQ(copied.time, source.time);
  // Read-write deny-none becomes read-only deny-none for the source.
  EXPECT_EQ(calls.openModes, std::vector<uint8_t>{0x40});
  EXPECT_EQ(calls.closes[calls.source()], 1);
  EXPECT_EQ(calls.closes[calls.destination()], 1);
}

// Each fault has its own result code, except that a short write and a write error share one. A
// partial copy is removed in each case but the last: when only the close fails, the destination
// stays.
TEST_F(CopyFileTest, EachFailureAndWhatItLeaves) {
  const struct {
    Fault fault;
    uint16_t result;
    bool destinationLeft;
  } cases[] = {
      {Fault::kOpen, kSourceNotOpened, false},   {Fault::kCreate, kDestinationNotCreated, false},
      {Fault::kRead, kReadFailed, false},        {Fault::kShortWrite, kWriteFailed, false},
      {Fault::kWriteError, kWriteFailed, false}, {Fault::kGetStamp, kStampNotRead, false},
      {Fault::kSetStamp, kStampNotSet, false},   {Fault::kClose, kDestinationNotClosed, true},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.result);
    // The destination is created as a new file, so one left by an earlier case would make the next
    // fail too early. Removing a file that is not there is no error.
    std::filesystem::remove(sim_.root() / "UP/GAME.ZIP");
    FaultyCalls calls(files(), test.fault);

    EXPECT_EQ(Copy(calls), test.result);

    EXPECT_EQ(DestinationExists(), test.destinationLeft);
    EXPECT_EQ(sim_.drive().Read("WORK/GAME.ZIP"), content_);
    // Every file it opened is closed again, once.
    if (test.fault != Fault::kOpen) {
      EXPECT_EQ(calls.closes[calls.source()], 1);
    }
    // Relies on the order of the result codes: those above kDestinationNotCreated belong to steps
    // after the destination was opened, so only then is its handle valid.
    if (test.result > kDestinationNotCreated) {
      EXPECT_EQ(calls.closes[calls.destination()], 1);
    }
  }
}

TEST_F(CopyFileTest, NeverReplacesAFileOfThatName) {
  sim_.drive().Write("UP/GAME.ZIP", "placed by another node");
  // Uses the plain calls, so the refusal comes from the file system's own create and not from an
  // injected fault.
  CopyFileCalls calls(files());

  EXPECT_EQ(Copy(calls), kDestinationNotCreated);

  EXPECT_EQ(sim_.drive().Read("UP/GAME.ZIP"), "placed by another node");
}

}  // namespace
}  // namespace transfer
