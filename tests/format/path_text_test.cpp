/*
 * Checks the handling of DOS path texts: closing a directory with a slash, splitting a path, and
 * adding an extension. Both kinds of slash and the bare drive letter are covered.
 */
#include "format/path_text.h"

#include <gtest/gtest.h>

namespace format {
namespace {

TEST(PathTextTest, EnsureDirSlash) {
  EXPECT_EQ(EnsureDirSlash(""), "");
  EXPECT_EQ(EnsureDirSlash("C:\\SF"), "C:\\SF\\");
  EXPECT_EQ(EnsureDirSlash("C:\\SF\\"), "C:\\SF\\");
  EXPECT_EQ(EnsureDirSlash("C:/SF/"), "C:/SF/");
  // A slash here would turn the current directory of drive C into its root.
  EXPECT_EQ(EnsureDirSlash("C:"), "C:");
}

TEST(PathTextTest, SplittingPaths) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
  };
  // The separating backslash is dropped except where it denotes the root, as in C:\. A forward
  // slash stays on the directory.
  const Case cases[] = {
      {"C:\\SF\\NODE1\\SFDOORS.DAT", "C:\\SF\\NODE1", "SFDOORS.DAT"},
      {"C:\\SFDOORS.DAT", "C:\\", "SFDOORS.DAT"},
      {"\\SFDOORS.DAT", "\\", "SFDOORS.DAT"},
      {"C:SFDOORS.DAT", "C:", "SFDOORS.DAT"},
      {"SF/NODE1/X.DAT", "SF/NODE1/", "X.DAT"},
      {"SFDOORS.DAT", "", "SFDOORS.DAT"},
      {"C:\\SF\\", "C:\\SF", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DirectoryPart(c.path), c.directory) << c.path;
    EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
  }
}

// Only a dot in the last part of the path counts as an extension, and a closing dot counts too.
// TOOLONG is cut to four characters.
TEST(PathTextTest, WithDefaultExtension) {
  EXPECT_EQ(WithDefaultExtension("FILE", "ZIP"), "FILE.ZIP");
  EXPECT_EQ(WithDefaultExtension("FILE.ARJ", "ZIP"), "FILE.ARJ");
  EXPECT_EQ(WithDefaultExtension("FILE.", "ZIP"), "FILE.");
  EXPECT_EQ(WithDefaultExtension("", "ZIP"), "");
  EXPECT_EQ(WithDefaultExtension("C:\\A.B\\FILE", "ZIP"), "C:\\A.B\\FILE.ZIP");
  EXPECT_EQ(WithDefaultExtension("FILE", "TOOLONG"), "FILE.TOOL");
}

}  // namespace
}  // namespace format
