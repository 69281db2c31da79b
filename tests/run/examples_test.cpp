#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host_files.h"
#include "mkbbs/bbs_generator.h"
#include "pc/machine_file.h"
#include "run/door_config.h"
#include "sim_machine.h"

namespace run {
namespace {

std::string ReadExample(const std::string& name) {
  return sim::ReadHostFile(std::filesystem::path(TANDREL_SOURCE_DIR) / "examples" / name);
}

// The examples are what a SysOp copies first: they must be read as their
// notes say, not stop the door or leave a warning behind.
TEST(Examples, TheMachineFileIsAcceptedAsItsNotesSay) {
  std::string text = ReadExample("node1.machine");
  const std::string modemLine = "COM1 = tty /dev/ttyS0";
  size_t modem = text.find(modemLine);
  ASSERT_NE(modem, std::string::npos);
  // The machine file refuses a tty binding to anything but a terminal, and
  // this host need not have a serial port: the line gets one it surely has.
  sim::TempDirectory link;
  text.replace(modem, modemLine.size(), "COM1 = pty " + (link.path() / "node1").string());
  pc::MachineConfig config = pc::ParseMachineFile(text, "node1.machine");
  EXPECT_EQ(config.drives.at('C'), "/srv/bbs");
  ASSERT_EQ(config.serial.size(), 1u);
  EXPECT_EQ(config.serial[0].uart, pc::UartType::k16550A);
  EXPECT_EQ(config.programPath, "C:\\DOORS\\TANDREL\\TANDREL.EXE");
  EXPECT_EQ(config.environment.at(0).second, "C:\\BIN;C:\\DOORS\\TANDREL");
  EXPECT_EQ(config.emsKilobytes, 1024u);
  EXPECT_EQ(config.execKilobytes, 450u);
  EXPECT_EQ(config.consoleMode, pc::ConsoleMode::kTerminal);
}

// The node files for the other kinds of line are read as node1.machine is,
// and give the line their notes say.
TEST(Examples, TheLineExamplesGiveTheLinesTheirNotesSay) {
  struct Case {
    const char* file;
    const char* binding;
    pc::LineCharset charset;
  };
  for (const Case& example : {
           Case{"telnet-node.machine", "telnet-listen 0.0.0.0:2302", pc::LineCharset::kCp437},
           Case{"stdio-node.machine", "stdio", pc::LineCharset::kCp437},
           Case{"door32-node.machine", "door32", pc::LineCharset::kCp437},
           Case{"utf8-line.machine", "fd 3", pc::LineCharset::kUtf8},
       }) {
    SCOPED_TRACE(example.file);
    pc::MachineConfig config = pc::ParseMachineFile(ReadExample(example.file), example.file);
    EXPECT_EQ(config.drives.at('C'), "/srv/bbs");
    ASSERT_EQ(config.serial.size(), 1u);
    EXPECT_EQ(config.serial[0].binding, example.binding);
    EXPECT_EQ(config.serial[0].charset, example.charset);
    EXPECT_EQ(config.programPath, "C:\\DOORS\\TANDREL\\TANDREL.EXE");
    EXPECT_EQ(config.consoleTerminal, "");
  }
}

TEST(Examples, TheConfigurationFileHoldsOnlyKeysAndComments) {
  std::string text = ReadExample("TANDREL.CFG");
  ASSERT_FALSE(text.empty());
  DoorConfig config;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (!ApplyConfigLine(config, line)) {
      EXPECT_EQ(IgnoredWordOf(line), "") << line;
    }
  }
  EXPECT_EQ(config.BbsName, "The Night Owl BBS");
  EXPECT_EQ(config.LogFileName, "CALLERS.TMP");
  EXPECT_EQ(config.UploadDirectory, "C:\\FILES\\UPLOADS\\");
  EXPECT_TRUE(config.SwapOut);
  EXPECT_FALSE(config.NoBeep);
}

// A SysOp tries the examples on a sample BBS first: every directory the
// configuration names must be one the sample tree has.
TEST(Examples, TheConfigurationNamesDirectoriesTheSampleBbsHas) {
  DoorConfig config;
  std::istringstream lines(ReadExample("TANDREL.CFG"));
  for (std::string line; std::getline(lines, line);) ApplyConfigLine(config, line);
  sim::TempDirectory drive;
  mkbbs::BbsTree tree = mkbbs::GenerateBbs(drive.path(), mkbbs::BbsOptions{});
  EXPECT_EQ(config.UploadDirectory, tree.uploadDirectory);
  EXPECT_TRUE(std::filesystem::is_directory(tree.HostPath(config.UploadDirectory)));
  EXPECT_TRUE(std::filesystem::is_directory(tree.HostPath(tree.doorDirectory)));
}

}  // namespace
}  // namespace run
