/*
 * Checks that reserved DOS names reach devices and leave nothing on the host disk. A table sorts
 * names into those that swallow data, those that are refused and those that are plain files, and
 * then compares the directory with what should be there. NUL is also put through the calls a log
 * writer makes. The console test runs on a whole simulated machine instead of the fixture, because
 * its output has to be looked for on a screen.
 */
#include "pc/dos/dos_devices.h"

#include <filesystem>

#include "dos_fixture.h"
#include "screen_snapshot.h"
#include "sim_machine.h"

namespace pc::dos {
namespace {

class DosDevicesTest : public DosTest {
 protected:
  // Looks at the drive's root directory, so a stray subdirectory counts as well as a stray file.
  bool NothingOnDisk() { return std::filesystem::is_empty(drive.path()); }
};

// A device name stands for its device in every directory, with any extension;
// other names are files.
TEST_F(DosDevicesTest, NamesInEveryDirectoryWithAnyExtension) {
  // kNul accepts writes and reads back empty, kRefused fails with access denied, and kFile keeps
  // its text on disk.
  enum Kind { kNul, kRefused, kFile };
  const struct {
    const char* path;
    Kind kind;
  } cases[] = {
      {"NUL", kNul},        {"nul.log", kNul},      {"C:\\LOGS\\NUL.TXT", kNul},
      {"C:NUL", kNul},      {"AUX", kRefused},      {"PRN.DAT", kRefused},
      {"COM1", kRefused},   {"com4.txt", kRefused}, {"LPT3", kRefused},
      {"CLOCK$", kRefused}, {"COM5", kFile},        {"LPT4", kFile},
      {"NULL", kFile},      {"CONFIG.SYS", kFile},  {"XNUL", kFile},
  };
  std::filesystem::create_directories(Host("LOGS"));
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    // WriteAll gives the error of Create if that fails and otherwise that of the write, so one
    // value covers both steps.
    uint16_t written = WriteAll(test.path, "text");
    EXPECT_EQ(written, test.kind == kRefused ? uint16_t{kAccessDenied} : uint16_t{kOk});
    // Compares two truths: the open must be denied exactly for the refused names.
    EXPECT_EQ(files->Open(test.path, kReadAccess).error == kAccessDenied, test.kind == kRefused);
    if (test.kind == kNul) {
      EXPECT_EQ(ReadAll(test.path), "");
    }
    if (test.kind == kFile) {
      EXPECT_EQ(ReadAll(test.path), "text");
    } else {
      // Deleting is denied for NUL as well, although it can be opened and written.
      EXPECT_EQ(files->Delete(test.path), kAccessDenied);
    }
  }
  // Only the five files are on disk (and the directory).
  size_t entries = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(drive.path())) {
    (void)entry;
    ++entries;
  }
  // COM5, LPT4, NULL, CONFIG.SYS and XNUL make five entries, and LOGS is the sixth.
  EXPECT_EQ(entries, 6u);
}

TEST_F(DosDevicesTest, NulTakesASharedLogsAppendAndNeverBecomesAHostFile) {
  // As a shared log is written: opened, moved to the end, appended to.
  auto handle = files->Open("C:\\NUL.TXT", static_cast<uint8_t>(kWriteAccess) | kDenyNone);
  ASSERT_TRUE(handle.ok());
  // Log writers seek to the end before appending, so the seek has to succeed on a device that has
  // no length.
  EXPECT_TRUE(files->Seek(handle.value, 0, kFromEnd).ok());
  EXPECT_EQ(files->Write(handle.value, Bytes("line\r\n")).value, 6u);
  EXPECT_EQ(files->Close(handle.value), kOk);
  auto fresh = files->CreateNew("NUL");
  EXPECT_TRUE(fresh.ok()) << "a device always opens, even for a new file";
  files->Close(fresh.value);
  EXPECT_EQ(files->Rename("C:\\NUL", "C:\\KEPT"), kAccessDenied);
  EXPECT_TRUE(NothingOnDisk());
}

TEST(ConDevice, WritesAppearOnTheLocalScreen) {
  sim::SimMachine sim;
  FileSystem& files = sim.machine().files();
  // C:\ANY is never created; Create succeeds because CON is recognised ahead of the path.
  auto handle = files.Create("C:\\ANY\\CON.TXT");
  ASSERT_TRUE(handle.ok());
  EXPECT_EQ(files.Write(handle.value, Bytes("hello from DOS")).value, 14u);
  files.Close(handle.value);
  EXPECT_TRUE(sim::ScreenSnapshot(sim.machine().screen()).Contains("hello from DOS"));
  EXPECT_TRUE(std::filesystem::is_empty(sim.root()));
}

}  // namespace
}  // namespace pc::dos
