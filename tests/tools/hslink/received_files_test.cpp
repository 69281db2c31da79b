/*
 * Checks the last step of an upload: the name a sent file may take, and its move from a staging
 * tree into the upload directory. The name cases call SafeUploadName directly; the placing tests
 * build a tree under a temporary root, run PlaceReceivedFiles on it and read back the disk and the
 * returned lists.
 */
#include "hslink/received_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "host_files.h"
#include "sim_machine.h"

namespace hslink {
namespace {

TEST(SafeUploadName, KeepsOnlyAPlainNameOfWhatWasSent) {
  // Slash, backslash and colon all end a path part, leading dots and blanks go, and control bytes
  // are dropped: "\x1b[2J" leaves "[2J". A name with nothing left becomes UPLOAD.
  const std::pair<const char*, const char*> cases[] = {
      {"GAME.ZIP", "GAME.ZIP"},
      {"a long name.txt", "a long name.txt"},
      {"../../etc/passwd", "passwd"},
      {"..\\..\\AUTOEXEC.BAT", "AUTOEXEC.BAT"},
      {"C:EVIL.EXE", "EVIL.EXE"},
      {"/abs/path/x.txt", "x.txt"},
      {".hidden", "hidden"},
      {" . .x ", "x"},
      {"bell\a\x1b[2Jname", "bell[2Jname"},
      {"..", "UPLOAD"},
      {"dir/", "UPLOAD"},
      {"", "UPLOAD"},
  };
  for (const auto& [sent, safe] : cases) EXPECT_EQ(SafeUploadName(sent), safe) << sent;
  // 255 bytes is the usual longest file name on a Linux file system.
  EXPECT_EQ(SafeUploadName(std::string(400, 'n')).size(), 255u);
}

class PlaceReceivedFilesTest : public ::testing::Test {
 protected:
  std::filesystem::path Staging() const { return root_.path() / "upload/.staging"; }
  std::filesystem::path Upload() const { return root_.path() / "upload"; }

  sim::TempDirectory root_;
};

TEST_F(PlaceReceivedFilesTest, FlattensIntoTheUploadDirectoryAndReplacesNothing) {
  root_.Write("upload/OLD.ZIP", "already here");
  root_.Write("upload/.staging/NEW.ZIP", "new");
  root_.Write("upload/.staging/sub/deeper/INNER.TXT", "inner");
  // Differs from OLD.ZIP only in case, which DOS takes as the same name.
  root_.Write("upload/.staging/old.zip", "would replace");
  root_.Write("upload/.staging/a/TWICE.TXT", "first");
  root_.Write("upload/.staging/b/TWICE.TXT", "second");
  // On the host a backslash is an ordinary character, so this is one file directly in staging.
  root_.Write("upload/.staging/..\\..\\EVIL.BAT", "evil");

  Placement placement = PlaceReceivedFiles(Staging(), Upload());

  EXPECT_EQ(sim::ReadHostFile(Upload() / "NEW.ZIP"), "new");
  EXPECT_EQ(sim::ReadHostFile(Upload() / "INNER.TXT"), "inner");
  EXPECT_EQ(sim::ReadHostFile(Upload() / "EVIL.BAT"), "evil");
  EXPECT_EQ(sim::ReadHostFile(Upload() / "OLD.ZIP"), "already here");
  EXPECT_FALSE(std::filesystem::exists(Upload() / "old.zip"));
  EXPECT_EQ(sim::ReadHostFile(Upload() / "TWICE.TXT"), "first");
  EXPECT_EQ(placement.placed.size(), 4u);
  // Compared in order: a/TWICE.TXT must be placed before b/TWICE.TXT is refused.
  EXPECT_EQ(placement.refused,
            (std::vector<std::string>{"TWICE.TXT: a file of that name is already there",
                                      "old.zip: a file of that name is already there"}));
  // Nothing escaped the upload directory, and the refused files are gone.
  size_t outside = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root_.path())) {
    // Staging lies below the upload directory, so a leftover there counts too.
    if (entry.is_regular_file() && entry.path().parent_path() != Upload()) ++outside;
  }
  EXPECT_EQ(outside, 0u);
}

TEST_F(PlaceReceivedFilesTest, PlacedFilesGetOrdinaryPermissions) {
  root_.Write("upload/.staging/RUNME", "#!/bin/sh\n");
  std::filesystem::permissions(Staging() / "RUNME", std::filesystem::perms(04777));
  PlaceReceivedFiles(Staging(), Upload());
  struct stat info {};
  ASSERT_EQ(stat((Upload() / "RUNME").c_str(), &info), 0);
  // The mask keeps the set-user-ID bit in view, so 04777 must lose it as well as its execute bits.
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

}  // namespace
}  // namespace hslink
