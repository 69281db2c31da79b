/*
 * Exercises file handles and the calls that work on names, checking each result against the real
 * files in the host directory. The fixture supplies drive C:, and host-side writes set up or
 * inspect what the DOS calls see. Several tests are sequences in which each step depends on the
 * position, attributes or directory left by the one before, so lines can't be reordered freely.
 * The rename race uses forked processes, and the last test builds its own file system with two
 * drives.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "dos_fixture.h"

namespace pc::dos {
namespace {

class FileIo : public DosTest {};

TEST_F(FileIo, ReadsWritesSeeksAndTruncates) {
  auto handle = files->Create("C:\\DATA.BIN");
  ASSERT_TRUE(handle.ok());
  EXPECT_GE(handle.value, 5);  // 0 to 4 are the standard devices
  EXPECT_EQ(files->Write(handle.value, Bytes("hello world")).value, 11u);
  // From here the content is "hello world" with the position moved to 6. Writing "DOS!!" makes it
  // "hello DOS!!" and leaves the position at 11, so going back 6 gives 5.
  EXPECT_EQ(files->Seek(handle.value, 6, kFromStart).value, 6u);
  EXPECT_EQ(files->Write(handle.value, Bytes("DOS!!")).value, 5u);
  EXPECT_EQ(files->Seek(handle.value, -6, kFromCurrent).value, 5u);
  // The cut falls at the current position, 5, and leaves "hello"; the seek to the end confirms the
  // new length.
  EXPECT_EQ(files->Write(handle.value, {}).value, 0u);  // a zero-length write truncates
  EXPECT_EQ(files->Seek(handle.value, 0, kFromEnd).value, 5u);
  EXPECT_EQ(files->Seek(handle.value, -1, kFromStart).error, kOk);  // an unsigned position
  // The file is 5 bytes long, so 10 back from the end would be position -5, which is refused.
  EXPECT_EQ(files->Seek(handle.value, -10, kFromEnd).error, kInvalidFunction);
  EXPECT_EQ(files->Seek(handle.value, 0, static_cast<SeekOrigin>(3)).error, kInvalidFunction);
  // The seek by -1 above succeeded and left the position far beyond the end, so it has to be set
  // again before reading.
  EXPECT_EQ(files->Seek(handle.value, 1, kFromStart).value, 1u);
  std::vector<uint8_t> buffer(10);
  auto read = files->Read(handle.value, buffer);
  // Ten bytes are asked for, but only 4 lie between position 1 and the end at 5, so the read is
  // short and not an error.
  EXPECT_EQ(read.value, 4u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 4), "ello");
  EXPECT_EQ(files->Read(handle.value, buffer).value, 0u);
  EXPECT_EQ(files->Seek(handle.value, 2, kFromStart).value, 2u);
  // Truncate also cuts at the current position, here 2, which is why the host file ends up as
  // "he".
  EXPECT_EQ(files->Truncate(handle.value), kOk);
  EXPECT_EQ(files->Commit(handle.value), kOk);
  EXPECT_EQ(files->Close(handle.value), kOk);
  EXPECT_EQ(drive.Read("DATA.BIN"), "he");
}

TEST_F(FileIo, TheOpenModeByteDecidesWhatAHandleMayDo) {
  drive.Write("F.DAT", "abc");
  // Bits 0 to 2 of the mode hold the access and bits 4 to 6 the sharing. In the refused modes,
  // 0x03 has access 3, 0x08 sets the reserved bit 3 and 0x50 has sharing 5, none of which is
  // defined.
  struct Case {
    uint8_t mode;
    uint16_t openError;
    bool reads;
    bool writes;
  } cases[] = {
      {OpenMode(kReadAccess), kOk, true, false},
      {OpenMode(kWriteAccess, kDenyWrite), kOk, false, true},
      {OpenMode(kReadWriteAccess, kDenyNone), kOk, true, true},
      {OpenMode(kReadAccess, kDenyNone), kOk, true, false},
      {0x92, kOk, true, true},  // not inherited, deny all, read/write
      {0x03, kInvalidAccessCode, false, false},
      {0x08, kInvalidAccessCode, false, false},
      {0x50, kInvalidAccessCode, false, false},
  };
  for (const Case& c : cases) {
    auto handle = files->Open("C:\\F.DAT", c.mode);
    ASSERT_EQ(handle.error, c.openError) << int{c.mode};
    // A refused mode gives no handle, so there is nothing to read, write or close.
    if (!handle.ok()) continue;
    uint8_t byte[1];
    // A handle without the right access reports access denied, not an invalid handle: it is open,
    // but not for this.
    EXPECT_EQ(files->Read(handle.value, byte).error, c.reads ? kOk : kAccessDenied) << int{c.mode};
    EXPECT_EQ(files->Write(handle.value, Bytes("z")).error, c.writes ? kOk : kAccessDenied)
        << int{c.mode};
    // Closed in every round, so that the sharing mode of one case can't affect the next open.
    files->Close(handle.value);
  }
}

TEST_F(FileIo, ErrorsOfOpenCreateAndHandles) {
  drive.Write("RO.DAT", "keep");
  std::filesystem::create_directories(Host("DIR"));
  ASSERT_EQ(files->SetAttributes("C:\\RO.DAT", kReadOnly), kOk);
  EXPECT_EQ(files->Open("C:\\RO.DAT", kWriteAccess).error, kAccessDenied);
  EXPECT_EQ(files->Open("C:\\RO.DAT", kReadWriteAccess).error, kAccessDenied);
  // The refusal must come before Create empties the file; the host-side read checks that "keep" is
  // still there.
  EXPECT_EQ(files->Create("C:\\RO.DAT").error, kAccessDenied);
  EXPECT_EQ(drive.Read("RO.DAT"), "keep");
  EXPECT_EQ(files->Open("C:\\RO.DAT", kReadAccess).error, kOk);
  EXPECT_EQ(files->Open("C:\\DIR", kReadAccess).error, kAccessDenied);
  EXPECT_EQ(files->Create("C:\\DIR").error, kAccessDenied);
  // A missing last part is file not found, while a missing directory on the way, as in the next
  // line, is path not found.
  EXPECT_EQ(files->Open("C:\\NONE.DAT", kReadAccess).error, kFileNotFound);
  EXPECT_EQ(files->Create("C:\\NOWHERE\\NEW.DAT").error, kPathNotFound);

  uint8_t byte[1];
  // Handle 1 is a standard handle number, but the fixture attaches no device to it, so it is as
  // invalid as an unused file handle.
  EXPECT_EQ(files->Read(1, byte).error, kInvalidHandle);
  EXPECT_EQ(files->Write(19, Bytes("x")).error, kInvalidHandle);
  EXPECT_EQ(files->Close(999), kInvalidHandle);
}

TEST_F(FileIo, TheHandleTableHoldsFifteenFiles) {
  drive.Write("F.DAT", "");
  std::vector<Handle> handles;
  // The loop ends only when an open fails, and that failure must be the full table and no other
  // error.
  while (true) {
    auto handle = files->Open("C:\\F.DAT", kReadAccess);
    if (!handle.ok()) {
      EXPECT_EQ(handle.error, kTooManyOpenFiles);
      break;
    }
    handles.push_back(handle.value);
  }
  EXPECT_EQ(handles.size(), 15u);
  EXPECT_EQ(files->Close(handles[3]), kOk);
  EXPECT_EQ(files->Close(handles[3]), kInvalidHandle);
  // The table is full except for the entry just closed, so a new open has to reuse that number.
  EXPECT_EQ(files->Open("C:\\F.DAT", kReadAccess).value, handles[3]);
}

TEST_F(FileIo, StampsRoundTripInTwoSecondSteps) {
  auto handle = files->Create("C:\\S.DAT");
  ASSERT_TRUE(handle.ok());
  // The date packs years since 1980, month and day, so 46 stands for 2026. The time keeps seconds
  // halved, so 17 stands for 34 and an odd second can't be held.
  FileStamp stamp{static_cast<uint16_t>((46 << 9) | (12 << 5) | 20),
                  static_cast<uint16_t>((13 << 11) | (45 << 5) | 17)};  // 2026-12-20 13:45:34
  EXPECT_EQ(files->SetStamp(handle.value, stamp), kOk);
  auto read = files->GetStamp(handle.value);
  EXPECT_EQ(read.value.date, stamp.date);
  EXPECT_EQ(read.value.time, stamp.time);
  files->Close(handle.value);

  // Host times outside what a directory entry holds are held at its limits.
  std::filesystem::last_write_time(Host("S.DAT"), std::filesystem::file_time_type::clock::now() -
                                                      std::chrono::hours(24 * 365 * 60));
  FindData data;
  ASSERT_EQ(files->FindFirst("C:\\S.DAT", 0, data), kOk);
  // Sixty years back lies before 1980, so the stamp is held at 1 January 1980: year 0, month 1,
  // day 1, or 33 as a number.
  EXPECT_EQ(data.stamp.date, (1 << 5) | 1);
}

TEST_F(FileIo, AttributesFromPermissionsAndTheExtendedAttribute) {
  drive.Write("A.DAT", "");
  std::filesystem::create_directories(Host("SUB"));
  EXPECT_EQ(files->GetAttributes("C:\\A.DAT").value, kArchive);
  EXPECT_EQ(files->GetAttributes("C:\\SUB").value, kDirectory);
  EXPECT_EQ(files->GetAttributes("C:\\NONE").error, kFileNotFound);
  EXPECT_EQ(files->GetAttributes("C:\\NOWHERE\\X").error, kPathNotFound);

  ASSERT_EQ(files->SetAttributes("C:\\A.DAT", kReadOnly | kArchive), kOk);
  EXPECT_EQ(files->GetAttributes("C:\\A.DAT").value, kReadOnly | kArchive);
  // Read-only is carried by the host's owner write permission, so other host programs see it too.
  EXPECT_EQ(
      std::filesystem::status(Host("A.DAT")).permissions() & std::filesystem::perms::owner_write,
      std::filesystem::perms::none);
  // A POSIX host decides deletion by the directory's permissions, so this refusal has to come from
  // the DOS side's own check of the attribute.
  EXPECT_EQ(files->Delete("C:\\A.DAT"), kAccessDenied);
  ASSERT_EQ(files->SetAttributes("C:\\A.DAT", 0), kOk);
  // Only the read-only bit is tested, since a host without extended attributes can't remember that
  // the archive bit was cleared.
  EXPECT_EQ(files->GetAttributes("C:\\A.DAT").value & kReadOnly, 0);
  EXPECT_EQ(files->SetAttributes("C:\\A.DAT", kDirectory), kAccessDenied);

  // The swap file's way: created hidden and system, made normal, deleted.
  auto handle = files->Create("C:\\SWAP.$$$", kHidden | kSystem);
  ASSERT_TRUE(handle.ok());
  files->Close(handle.value);
  uint8_t kept = files->GetAttributes("C:\\SWAP.$$$").value;
  // A result of archive alone means that the hidden and system bits given to Create were lost, so
  // the rest can't be checked on this host.
  if (kept == kArchive) GTEST_SKIP() << "the host file system keeps no extended attributes";
  EXPECT_EQ(kept, kHidden | kSystem | kArchive);
  EXPECT_EQ(files->SetAttributes("C:\\SWAP.$$$", 0), kOk);
  // A file with nothing recorded shows as archive, so a result of 0 means the cleared value itself
  // was kept.
  EXPECT_EQ(files->GetAttributes("C:\\SWAP.$$$").value, 0);
  EXPECT_EQ(files->Delete("C:\\SWAP.$$$"), kOk);
}

// Nodes renaming their own files onto one free name at the same moment (a
// shared folder of the door's): one wins, and no file is ever replaced.
TEST_F(FileIo, RenamesRacingForOneNameNeverReplaceAFile) {
  constexpr int kRounds = 20, kNodes = 8;
  std::filesystem::create_directories(Host("out"));
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    // The winner of the round before still holds the name; it has to go so that every round races
    // for a free one.
    std::filesystem::remove(Host("out/SAME.DAT"));
    for (int node = 0; node < kNodes; ++node) {
      // Writes all the sources again, including the one that was moved away in the last round.
      drive.Write("in/P" + std::to_string(node) + ".DAT", "node " + std::to_string(node));
    }
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> nodes;
    for (int node = 0; node < kNodes; ++node) {
      pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // A read on the pipe sees its end only when every copy of the write end is closed. A child
        // that kept its own copy would wait forever.
        close(start[1]);
        char go;
        (void)!read(start[0], &go, 1);  // all start together when the pipe closes
        std::string from = "C:\\IN\\P" + std::to_string(node) + ".DAT";
        uint16_t result = files->Rename(from, "C:\\OUT\\SAME.DAT");
        // _exit leaves without running destructors or the rest of the test, so a child can't clean
        // up the fixture its parent still uses. Code 2 marks an unexpected error, which counts as
        // neither won nor refused and so fails the totals.
        _exit(result == kOk ? 0 : result == kAccessDenied ? 1 : 2);
      }
      nodes.push_back(child);
    }
    close(start[0]);
    // Closing the parent's write end, the last one to go, releases all the waiting children.
    close(start[1]);
    int won = 0, refused = 0;
    for (pid_t child : nodes) {
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      won += WEXITSTATUS(status) == 0;
      refused += WEXITSTATUS(status) == 1;
    }
    EXPECT_EQ(won, 1);
    EXPECT_EQ(refused, kNodes - 1);
    int left = 0;
    for (int node = 0; node < kNodes; ++node) {
      left += std::filesystem::exists(Host("in/P" + std::to_string(node) + ".DAT"));
    }
    // Counted on disk, apart from what the calls reported: with 8 nodes, exactly 7 sources must
    // remain. A second successful rename would leave 6.
    EXPECT_EQ(left, kNodes - 1) << "a renamed file was replaced by another";
  }
}

TEST_F(FileIo, DeleteRenameAndDirectories) {
  drive.Write("in/A.DAT", "a");
  drive.Write("in/B.DAT", "b");
  std::filesystem::create_directories(Host("out"));
  EXPECT_EQ(files->Rename("C:\\IN\\A.DAT", "C:\\OUT\\MOVED.DAT"), kOk);  // across directories
  EXPECT_EQ(drive.Read("out/MOVED.DAT"), "a");
  // The target now exists, so the plain rename refuses; RenameReplacing is the call that
  // overwrites.
  EXPECT_EQ(files->Rename("C:\\IN\\B.DAT", "C:\\OUT\\MOVED.DAT"), kAccessDenied);
  EXPECT_EQ(files->Rename("C:\\IN\\GONE.DAT", "C:\\OUT\\X.DAT"), kFileNotFound);
  EXPECT_EQ(files->Rename("C:\\IN\\B.DAT", "C:\\NOWHERE\\X.DAT"), kPathNotFound);
  // D: isn't set up at all, so the answer is an invalid drive and not a rename between devices.
  EXPECT_EQ(files->Rename("C:\\IN\\B.DAT", "D:\\X.DAT"), kInvalidDrive);
  EXPECT_EQ(files->Delete("C:\\IN\\GONE.DAT"), kFileNotFound);
  EXPECT_EQ(files->Delete("C:\\IN"), kAccessDenied);

  EXPECT_EQ(files->MakeDirectory("C:\\Work"), kOk);
  EXPECT_TRUE(std::filesystem::is_directory(Host("Work")));
  // The host directory is called "Work", but names are matched without regard to case, so this one
  // is already taken.
  EXPECT_EQ(files->MakeDirectory("C:\\WORK"), kAccessDenied);
  EXPECT_EQ(files->MakeDirectory("C:\\NOWHERE\\WORK"), kPathNotFound);
  EXPECT_EQ(files->ChangeDirectory("C:\\WORK"), kOk);
  EXPECT_EQ(files->RemoveDirectory("C:\\WORK"), kRemoveCurrentDirectory);
  // The current directory has to move away first, or the removal of WORK below would be refused
  // again.
  EXPECT_EQ(files->ChangeDirectory("\\"), kOk);
  EXPECT_EQ(files->RemoveDirectory("C:\\OUT"), kAccessDenied);  // not empty
  EXPECT_EQ(files->RemoveDirectory("C:\\WORK"), kOk);
}

TEST_F(FileIo, ReplacingRenameAndCreateNew) {
  drive.Write("SFDOORS.DAT", "old");
  drive.Write("SFDOORS.$$$", "new");
  std::filesystem::create_directories(Host("SUB"));
  EXPECT_EQ(files->RenameReplacing("C:\\SFDOORS.$$$", "C:\\SFDOORS.DAT"), kOk);
  EXPECT_EQ(drive.Read("SFDOORS.DAT"), "new");
  EXPECT_FALSE(std::filesystem::exists(Host("SFDOORS.$$$")));
  EXPECT_EQ(files->RenameReplacing("C:\\SFDOORS.DAT", "C:\\SUB"),
            kAccessDenied);  // never a directory

  auto fresh = files->CreateNew("C:\\CALLERS.TMP");
  ASSERT_TRUE(fresh.ok());
  files->Close(fresh.value);
  // Text is put in from the host side, so that a second CreateNew which emptied the file would be
  // noticed.
  drive.Write("CALLERS.TMP", "first line\r\n");
  EXPECT_EQ(files->CreateNew("C:\\callers.tmp").error, kFileExists);
  EXPECT_EQ(drive.Read("CALLERS.TMP"), "first line\r\n");  // left as it was
}

TEST(FileSystemDrives, RenameStaysOnOneDriveAndDrivesHaveClasses) {
  sim::TempDirectory c, a;
  c.Write("F.DAT", "x");
  // The fields are given in order: the drives, the letters that are floppies, and the host's
  // current directory.
  FileSystem files(FileSystemSetup{
      {{'C', c.path().string()}, {'A', a.path().string()}}, {'A'}, c.path().string()});
  // Both drives exist, so this is the error for crossing between them and not the one for an
  // unknown letter.
  EXPECT_EQ(files.Rename("C:\\F.DAT", "A:\\F.DAT"), kNotSameDevice);
  EXPECT_EQ(files.ClassOfDrive('A').value, DriveClass::kFloppy);
  EXPECT_EQ(files.ClassOfDrive('C').value, DriveClass::kFixed);
  EXPECT_EQ(files.ClassOfDrive('Z').error, kInvalidDrive);
  EXPECT_GT(files.FreeSpace('C').value, 0u);
  EXPECT_EQ(files.FreeSpace('Z').error, kInvalidDrive);
}

}  // namespace
}  // namespace pc::dos
