#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "dos_fixture.h"

namespace pc::dos {
namespace {

class PathResolution : public DosTest {
 protected:
  // The first component of a host path in capitals ("/TMP/..."): that reads
  // the host's root directory, not the temporary directory below it.
  static std::string FoldedTop(std::string path) {
    for (size_t i = 1; i < path.size() && path[i] != '/'; ++i) {
      path[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(path[i])));
    }
    return path;
  }
  PathResolution() {
    drive.Write("sf/Node1/sfdoors.dat", "node one");
    drive.Write("sf/Node1/Data.txt", "mixed");
    drive.Write("sf/Node1/DATA.TXT", "upper");
    drive.Write("sf/Node1/data.txt", "lower");
    drive.Write("Files/Long Directory Name/x.zip", "zip");
    drive.Write("top.txt", "top");
    std::filesystem::create_directories(Host("d"));
    drive.Write("d/on-d.txt", "d");
  }
};

TEST_F(PathResolution, MapsDosPathsToHostFiles) {
  files = std::make_unique<FileSystem>(
      FileSystemSetup{{{'C', drive.path().string()}, {'D', Host("d")}}, {}, Host("sf/Node1")});
  struct Case {
    const char* dosPath;
    const char* expected;  // content of the file opened, or the error
  } cases[] = {
      {"C:\\SF\\NODE1\\SFDOORS.DAT", "node one"},       // every component folded
      {"c:/sf/node1/sfdoors.dat", "node one"},          // either separator, either case
      {"C:\\SF\\\\NODE1\\.\\SFDOORS.DAT", "node one"},  // doubled separator and "."
      {"SFDOORS.DAT", "node one"},                      // relative to the current directory
      {"C:SFDOORS.DAT", "node one"},                    // drive-relative
      {"..\\NODE1\\SFDOORS.DAT", "node one"},
      {"C:\\..\\..\\..\\TOP.TXT", "top"},  // ".." stops at the root
      {"\\SF\\..\\..\\TOP.TXT", "top"},
      {"Data.txt", "mixed"},  // the exact spelling first
      {"DATA.TXT", "upper"},
      {"data.txt", "lower"},
      {"dAtA.TxT", "upper"},                             // then the name DOS shows
      {"C:\\FILES\\LONG DIRECTORY NAME\\X.ZIP", "zip"},  // a long name in another case
      {"D:\\ON-D.TXT", "d"},
      {"d:on-d.txt", "d"},
      {"C:\\D\\ON-D.TXT", "d"},  // the same directory reached through C:
      {"C:\\SF\\NODE1\\MISSING.DAT", "<error 2>"},
      {"C:\\SF\\NOWHERE\\SFDOORS.DAT", "<error 3>"},
      {"C:\\SF\\NODE1\\SFDOORS.DAT\\X", "<error 3>"},  // a file is no directory
      {"C:\\S?\\NODE1\\SFDOORS.DAT", "<error 3>"},
      {"E:\\X.DAT", "<error 15>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.dosPath), c.expected) << c.dosPath;
}

// A host path is looked up as a DOS path is. The door upper-cases what the
// SysOp wrote (DEST=/srv/bbs/uploads), and that must still reach the files.
// The components folded are the test's own: folding the host's temporary
// directory would read however many entries it holds.
TEST_F(PathResolution, HostAbsolutePathsAreFoundAsDosPathsAre) {
  auto upper = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
  };
  // The test's tree as the host spells it, then the rest in capitals.
  auto folded = [&](const std::string& below) { return drive.path().string() + upper(below); };
  const struct {
    std::string hostPath;
    const char* expected;
  } cases[] = {
      {Host("sf/Node1/sfdoors.dat"), "node one"},
      {Host("sf/Node1") + "\\sfdoors.dat", "node one"},
      {folded("/sf/Node1/sfdoors.dat"), "node one"},  // every component folded
      {folded("/files/long directory name/x.zip"), "zip"},
      {FoldedTop(Host("sf/node1/SFDOORS.DAT")), "node one"},  // from the host's root
      {Host("sf/Node1/Data.txt"), "mixed"},                   // the exact spelling first
      {Host("sf/Node1/data.txt"), "lower"},
      {Host("sf/Node1/dAtA.TxT"), "upper"},  // then the name DOS shows
      {Host("sf/Node1/../Node1/./sfdoors.dat"), "node one"},
      {Host("sf/Node1/MISSING.DAT"), "<error 2>"},
      {Host("sf/NOWHERE/SFDOORS.DAT"), "<error 3>"},
      {Host("sf/Node1/sfdoors.dat/x"), "<error 3>"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadAll(c.hostPath), c.expected) << c.hostPath;

  // A new file goes into the directory the folded path names, under its own
  // name; the door's DEST= value ends in a backslash.
  for (std::string name :
       {folded("/sf/node1/") + "NEW.TXT", folded("/sf/node1") + "\\UPLOAD.ZIP"}) {
    auto created = files->Create(name);
    ASSERT_TRUE(created.ok()) << name;
    files->Close(created.value);
  }
  EXPECT_TRUE(std::filesystem::exists(Host("sf/Node1/NEW.TXT")));
  EXPECT_TRUE(std::filesystem::exists(Host("sf/Node1/UPLOAD.ZIP")));
}

TEST_F(PathResolution, CurrentDirectoryComesFromTheHostsLongestContainingRoot) {
  files = std::make_unique<FileSystem>(
      FileSystemSetup{{{'C', drive.path().string()}, {'D', Host("sf")}}, {}, Host("sf/Node1")});
  EXPECT_EQ(files->CurrentDrive(), 'D');
  EXPECT_EQ(files->CurrentDirectory().value, "NODE1");
  EXPECT_EQ(files->CurrentDirectory('C').value, "");
  EXPECT_EQ(files->FullPath("sfdoors.dat").value, "D:\\NODE1\\SFDOORS.DAT");

  MakeFileSystem("Files/Long Directory Name");
  EXPECT_EQ(files->CurrentDrive(), 'C');
  EXPECT_EQ(files->CurrentDirectory().value, "FILES\\LON~6X3X");
}

TEST_F(PathResolution, ChangesDirectoryAndDrive) {
  EXPECT_EQ(files->ChangeDirectory("sf\\node1"), kOk);
  EXPECT_EQ(files->CurrentDirectory().value, "SF\\NODE1");
  EXPECT_EQ(ReadAll("SFDOORS.DAT"), "node one");
  EXPECT_EQ(files->ChangeDirectory(".."), kOk);
  EXPECT_EQ(files->CurrentDirectory().value, "SF");
  EXPECT_EQ(files->ChangeDirectory("TOP.TXT"), kPathNotFound);
  EXPECT_EQ(files->ChangeDirectory("\\NOWHERE"), kPathNotFound);
  EXPECT_EQ(files->SetCurrentDrive('Q'), kInvalidDrive);
  EXPECT_EQ(files->CurrentDirectory('Q').error, kInvalidDrive);
}

TEST_F(PathResolution, FullPathAndDosPathShowShortNames) {
  EXPECT_EQ(files->FullPath("c:/files/long directory name/x.zip").value,
            "C:\\FILES\\LON~6X3X\\X.ZIP");
  // The name earlier versions showed for the directory still leads there.
  EXPECT_EQ(files->FullPath("C:\\FILES\\LONGDI~1\\X.ZIP").value, "C:\\FILES\\LON~6X3X\\X.ZIP");
  EXPECT_EQ(files->FullPath("C:\\SF\\NODE1\\new.log").value, "C:\\SF\\NODE1\\NEW.LOG");
  EXPECT_EQ(files->FullPath("C:\\NOWHERE\\X").error, kPathNotFound);
  EXPECT_EQ(files->DosPathOf(Host("sf/Node1")).value, "C:\\SF\\NODE1");
  EXPECT_EQ(files->DosPathOf(drive.path().string()).value, "C:\\");
  EXPECT_EQ(files->HostPath("C:\\SF\\NODE1\\SFDOORS.DAT").value, Host("sf/Node1/sfdoors.dat"));
  EXPECT_EQ(files->HostPath("C:\\SF\\NODE1\\New.Log").value, Host("sf/Node1/New.Log"));
}

TEST(DefaultDrive, WithoutMappingCIsTheHostRoot) {
  sim::TempDirectory directory;
  directory.Write("a.txt", "x");
  FileSystem files(FileSystemSetup{{}, {}, directory.path().string()});
  EXPECT_EQ(files.CurrentDrive(), 'C');
  EXPECT_EQ(files.HostPath("a.txt").value, (directory.path() / "a.txt").string());
  EXPECT_EQ(files.HostPath("C:\\").value, "/");
}

}  // namespace
}  // namespace pc::dos
