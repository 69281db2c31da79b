// Drives the real program into a runtime error: the /CmdLine file opens but
// its first read is refused, because this test holds a lock on all of it.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "sim_machine.h"

namespace {

class LockedFile {
 public:
  explicit LockedFile(const std::filesystem::path& path)
      : descriptor_(open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    locked_ = descriptor_ >= 0 && fcntl(descriptor_, F_SETLK, &lock) == 0;
  }
  ~LockedFile() {
    if (descriptor_ >= 0) close(descriptor_);
  }
  bool locked() const { return locked_; }

 private:
  int descriptor_;
  bool locked_ = false;
};

TEST(RuntimeErrorEndToEndTest, AnUnreadableCmdLineFileLeavesTheReport) {
  sim::TempDirectory drive;
  drive.Write("ARGS.TXT", "/DEBUG\r\n");
  drive.Write("test.machine", "[drives]\nC = " + drive.path().string() +
                                  "\n[dos]\nprogram = C:\\DOOR\\TANDREL.EXE\n"
                                  "[console]\nmode = headless\n");
  LockedFile lock(drive.path() / "ARGS.TXT");
  ASSERT_TRUE(lock.locked());

  std::string command = "cd '" + drive.path().string() + "' && TANDREL_MACHINE=test.machine '" +
                        TANDREL_BINARY +
                        "' /CmdLine=ARGS.TXT /L </dev/null >stdout.txt 2>stderr.txt";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);

  std::string report = drive.Read("MIRALOFT.ERR");
  EXPECT_EQ(report.rfind("\r\nTANDREL.EXE v0.33\xE1 - Error encountered on\r\n", 0), 0u) << report;
  EXPECT_NE(report.find("\r\n           Runtime error   5 at location "), std::string::npos);
  EXPECT_NE(report.find("\r\n           DOS ERROR: File access denied\r\n"), std::string::npos);
  EXPECT_EQ(report.find("at location 0000:0000"), std::string::npos);

  // The notice on the console, its shading shown as the terminal's glyph.
  std::string console = drive.Read("stderr.txt");
  EXPECT_NE(console.find("\a\r\n\xE2\x96\x92"), std::string::npos) << console;
  EXPECT_NE(console.find("      Runtime error   5 at location "), std::string::npos) << console;
  EXPECT_NE(console.find("      DOS ERROR: File access denied\r\n"), std::string::npos) << console;
}

}  // namespace
