/*
 * Checks directory searches: which entries a pattern and an attribute filter return, under what
 * names, and with which errors. A search keeps its state in a FindData that FindFirst fills and
 * FindNext advances, so the same object has to be passed through the whole loop. Files are made on
 * the host, often with long or lower-case names, and looked up by their DOS names. The expected
 * lists are compared in order, so the tests also fix the sorting of the results.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "dos_fixture.h"

namespace pc::dos {
namespace {

class Find : public DosTest {
 protected:
  // Collects names until the first error, whatever it is. A missing directory and a search without
  // matches both give an empty list, so tests that care about the error call FindFirst themselves.
  std::vector<std::string> Found(std::string_view pattern, uint8_t attributes = 0) {
    std::vector<std::string> names;
    FindData data;
    for (uint16_t e = files->FindFirst(pattern, attributes, data); e == kOk;
         e = files->FindNext(data)) {
      names.push_back(data.name);
    }
    return names;
  }
};

TEST_F(Find, TheAttributeFilterFindsNormalFilesAlwaysAndTheRestOnRequest) {
  drive.Write("work/PLAIN.ZIP", "12345");
  drive.Write("work/RDONLY.ZIP", "");
  drive.Write("work/HIDDEN.ZIP", "");
  drive.Write("work/SYSTEM.ZIP", "");
  drive.Write("work/BOTH.ZIP", "");
  std::filesystem::create_directories(Host("work/SUBDIR.ZIP"));
  ASSERT_EQ(files->SetAttributes("C:\\WORK\\RDONLY.ZIP", kReadOnly), kOk);
  ASSERT_EQ(files->SetAttributes("C:\\WORK\\HIDDEN.ZIP", kHidden), kOk);
  ASSERT_EQ(files->SetAttributes("C:\\WORK\\SYSTEM.ZIP", kSystem), kOk);
  ASSERT_EQ(files->SetAttributes("C:\\WORK\\BOTH.ZIP", kHidden | kSystem), kOk);
  // Hidden and system need the host's extended attributes. If the bit doesn't read back, the
  // filter can't be tested here.
  if (files->GetAttributes("C:\\WORK\\HIDDEN.ZIP").value != kHidden) {
    GTEST_SKIP() << "the host file system keeps no extended attributes";
  }
  using Names = std::vector<std::string>;
  // The filter adds to the normal files and never narrows the result. An entry appears only if
  // each of its hidden, system and directory bits was asked for, so BOTH.ZIP needs both bits while
  // HIDDEN.ZIP needs one. Read-only and archive make no difference.
  struct Case {
    uint8_t search;
    Names found;
  } cases[] = {
      {0, {"PLAIN.ZIP", "RDONLY.ZIP"}},
      {kArchive, {"PLAIN.ZIP", "RDONLY.ZIP"}},
      {kReadOnly, {"PLAIN.ZIP", "RDONLY.ZIP"}},
      {kHidden, {"HIDDEN.ZIP", "PLAIN.ZIP", "RDONLY.ZIP"}},
      {kSystem, {"PLAIN.ZIP", "RDONLY.ZIP", "SYSTEM.ZIP"}},
      {kHidden | kSystem, {"BOTH.ZIP", "HIDDEN.ZIP", "PLAIN.ZIP", "RDONLY.ZIP", "SYSTEM.ZIP"}},
      {kDirectory, {"PLAIN.ZIP", "RDONLY.ZIP", "SUBDIR.ZIP"}},
      {kVolumeLabel, {"PLAIN.ZIP", "RDONLY.ZIP"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Found("C:\\WORK\\*.ZIP", c.search), c.found) << int{c.search};
  }
}

TEST_F(Find, ReportsNameSizeAttributesAndStampOfEachEntry) {
  drive.Write("work/My Upload.zip", "12345");
  std::filesystem::create_directories(Host("work/sub"));
  FindData data;
  ASSERT_EQ(files->FindFirst("C:\\WORK\\*.*", kDirectory, data), kOk);
  // The host name has a blank and is too long for a DOS name, so a short one is made: the first
  // three letters without the blank, a tilde and four more characters.
  EXPECT_EQ(data.name, "MYU~14E0.ZIP");
  EXPECT_EQ(data.size, 5u);
  EXPECT_EQ(data.attribute, kArchive);
  // The made-up name must also open the file, and the stamp from the handle must agree with the
  // one from the search.
  auto handle = files->Open("C:\\WORK\\MYU~14E0.ZIP", kReadAccess);
  ASSERT_TRUE(handle.ok());
  auto stamp = files->GetStamp(handle.value);
  files->Close(handle.value);
  EXPECT_EQ(data.stamp.date, stamp.value.date);
  EXPECT_EQ(data.stamp.time, stamp.value.time);
  ASSERT_EQ(files->FindNext(data), kOk);
  EXPECT_EQ(data.name, "SUB");
  EXPECT_EQ(data.attribute, kDirectory);
  EXPECT_EQ(data.size, 0u);
  EXPECT_EQ(files->FindNext(data), kNoMoreFiles);
  // A finished search stays finished: asking again gives the same answer and doesn't start over.
  EXPECT_EQ(files->FindNext(data), kNoMoreFiles);
}

TEST_F(Find, PatternsAndPlainNames) {
  drive.Write("area/file1.zip", "");
  drive.Write("area/FILE2.ZIP", "");
  drive.Write("area/notes.txt", "");
  drive.Write("area/a long name.txt", "");
  // The host has "file1.zip" in lower case; it matches and is reported in upper case.
  EXPECT_EQ(Found("C:\\AREA\\FILE?.ZIP"), (std::vector<std::string>{"FILE1.ZIP", "FILE2.ZIP"}));
  EXPECT_EQ(Found("c:/area/*.txt"), (std::vector<std::string>{"ALO~HST0.TXT", "NOTES.TXT"}));
  EXPECT_EQ(Found("C:\\AREA\\NOTES.TXT"), std::vector<std::string>{"NOTES.TXT"});
  EXPECT_EQ(Found("C:\\AREA\\FILE2.ZIP"), std::vector<std::string>{"FILE2.ZIP"});
  // A name without wildcards finds the file under any name it opens under.
  EXPECT_EQ(Found("C:\\AREA\\a long name.txt"), std::vector<std::string>{"ALO~HST0.TXT"});
  // Found by the name earlier versions gave it, it shows under today's.
  EXPECT_EQ(Found("C:\\AREA\\ALONGN~1.TXT"), std::vector<std::string>{"ALO~HST0.TXT"});
  // Only ~1 is accepted as the old name of this file; another number must not find it.
  EXPECT_EQ(Found("C:\\AREA\\ALONGN~2.TXT"), std::vector<std::string>{});

  FindData data;
  EXPECT_EQ(files->FindFirst("C:\\AREA\\*.ARJ", 0, data), kNoMoreFiles);
  // A plain name that isn't there gives no more files, as an unmatched pattern does, and not the
  // file not found that Open reports. Only a bad directory or drive has an error of its own.
  EXPECT_EQ(files->FindFirst("C:\\AREA\\GONE.ZIP", 0, data), kNoMoreFiles);
  EXPECT_EQ(files->FindFirst("C:\\NOWHERE\\*.*", 0, data), kPathNotFound);
  EXPECT_EQ(files->FindFirst("Q:\\*.*", 0, data), kInvalidDrive);
}

TEST_F(Find, DeletingEachFileFoundDoesNotDisturbTheSearch) {
  std::set<std::string> made;
  for (int i = 0; i < 10; ++i) {
    std::string name(1, 'F');
    name += std::to_string(i);
    name += ".DAT";
    drive.Write("work/" + name, "x");
    made.insert(name);
  }
  std::set<std::string> seen;
  FindData data;
  for (uint16_t e = files->FindFirst("C:\\WORK\\*.*", 0, data); e == kOk;
       e = files->FindNext(data)) {
    seen.insert(data.name);
    // Deletes the entry while the search is still running. Should the search return a name twice,
    // the second delete would fail, which the set alone wouldn't show.
    EXPECT_EQ(files->Delete("C:\\WORK\\" + data.name), kOk);
  }
  EXPECT_EQ(seen, made);
  EXPECT_TRUE(std::filesystem::is_empty(Host("work")));
}

TEST_F(Find, FifosAndOtherSpecialFilesAreNotShown) {
  drive.Write("work/REAL.DAT", "x");
  ASSERT_EQ(mkfifo(Host("work/PIPE.DAT").c_str(), 0600), 0);
  // The link's target is never made, so there is no file behind the name to report.
  std::filesystem::create_symlink(Host("work/missing"), Host("work/DANGLING.DAT"));
  EXPECT_EQ(Found("C:\\WORK\\*.*", kHidden | kSystem | kDirectory),
            std::vector<std::string>{"REAL.DAT"});
  // On a POSIX host, opening a FIFO for reading normally waits for a writer, so it has to be
  // refused for the program not to hang.
  EXPECT_EQ(files->Open("C:\\WORK\\PIPE.DAT", kReadAccess).error, kAccessDenied);
}

}  // namespace
}  // namespace pc::dos
