// Files a telnet line treats specially (0xFF, IAC IAC, CR NUL, CR LF) and
// noise, sent both ways through the real door's transfer program: on a
// telnet line the relay escapes and unescapes them, on a raw line (TCP, or
// standard input and output) nothing touches them, a UTF-8 line's character
// set stays out of the transfer, and the files arrive whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "sim_machine.h"

namespace e2e {
namespace {

constexpr double kPatience = 40;
constexpr size_t kFileSize = 200 * 1024;

struct LineCase {
  const char* name;
  const char* kind;
  bool telnet;
  const char* lineOptions = "";  // for the machine file's [serial], after the line
  // COM1 = stdio: socat accepts the caller on the port and starts the door
  // with a socket pair as its standard input and output.
  bool stdio = false;
};

std::string PrintName(const testing::TestParamInfo<LineCase>& info) {
  return info.param.name;
}

std::string Repeated(const std::string& unit) {
  std::string out;
  while (out.size() < kFileSize) out += unit;
  return out;
}

std::string Noise(unsigned seed) {
  std::mt19937 random(seed);
  std::string out(kFileSize, '\0');
  for (char& byte : out) byte = static_cast<char>(random());
  return out;
}

// Three contents each way; the names are the files' on both sides.
std::vector<std::pair<std::string, std::string>> Contents(const std::string& prefix,
                                                          unsigned seed) {
  return {{prefix + "FF.BIN", std::string(kFileSize, '\xFF')},
          {prefix + "NOISE.BIN", Noise(seed)},
          {prefix + "SEQ.BIN", Repeated(std::string("\xFF\xFF\r\0\r\nA\r\xFF", 9))}};
}

std::string Hash(const std::string& bytes) {
  return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
}

class BinaryTransfer : public testing::TestWithParam<LineCase> {};

TEST_P(BinaryTransfer, FilesOfEscapedBytesCrossWholeBothWays) {
  for (const char* program : {"sz", "rz"}) {
    if (!HaveProgram(program)) GTEST_SKIP() << program << " is not installed";
  }
  const LineCase& c = GetParam();
  if (c.stdio && !HaveProgram("socat")) GTEST_SKIP() << "socat is not installed";
  sim::TempDirectory work;
  int port = FreeLoopbackPort();
  ASSERT_GT(port, 0);
  mkbbs::BbsOptions options = e2e::SampleBbsOptions();
  options.caller.connectSpeed = 38400;
  options.caller.ansiGraphics = false;
  options.caller.maxDownloadBytesPerDay = 50000000;
  options.transferProgram = std::filesystem::path(HSLINK_BINARY);
  options.events = {mkbbs::EventFields{}};
  options.serialBinding =
      c.stdio ? std::string(c.kind) : std::string(c.kind) + " 127.0.0.1:" + std::to_string(port);
  mkbbs::BbsTree tree = mkbbs::GenerateBbsDirectory(work.path() / "bbs", options);
  std::ofstream(tree.machineFile, std::ios::app) << c.lineOptions;

  // The door's files take the place of sample files in an area the caller may use.
  std::vector<std::pair<std::string, std::string>> downloads;
  auto contents = Contents("D", 3);
  for (const mkbbs::GeneratedArea& area : tree.areas) {
    if (area.fields.accessLevel > options.caller.securityLevel || area.fields.exactLevel) continue;
    for (const mkbbs::GeneratedFile& file : area.files) {
      if (downloads.size() == contents.size() || file.size == 0) break;
      std::ofstream(tree.HostPath(area.directory + file.name), std::ios::binary | std::ios::trunc)
          << contents[downloads.size()].second;
      downloads.push_back({file.name, contents[downloads.size()].second});
    }
  }
  ASSERT_EQ(downloads.size(), contents.size());
  std::filesystem::path outgoing = work.path() / "outgoing";
  std::filesystem::path received = work.path() / "received";
  std::filesystem::create_directories(outgoing);
  std::filesystem::create_directories(received);
  auto uploads = Contents("U", 5);
  std::vector<std::string> arguments = {"127.0.0.1:" + std::to_string(port), "--wait", "20",
                                        "--download-dir", received.string()};
  if (c.telnet) arguments.push_back("--telnet");
  for (const auto& [name, bytes] : uploads) {
    std::ofstream(outgoing / name, std::ios::binary) << bytes;
    arguments.insert(arguments.end(), {"--upload", (outgoing / name).string()});
  }

  std::vector<std::string> doorCommand = {TANDREL_BINARY, tree.DoorArguments()};
  if (c.stdio) {
    // A script, so that socat's address needs no quoting of the door's switches.
    std::filesystem::path script = work.path() / "door.sh";
    std::ofstream(script) << "#!/bin/sh\nexec '" << TANDREL_BINARY << "' '" << tree.DoorArguments()
                          << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    std::string socat = Shell("command -v socat");
    socat.erase(socat.find_last_not_of("\n") + 1);
    doorCommand = {socat, "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1",
                   "EXEC:" + script.string()};
  }
  ChildProcess door(doorCommand, {"TANDREL_MACHINE=" + tree.machineFile.string()},
                    work.path() / "door.txt");
  CallerTool caller(arguments, work.path() / "caller.txt", kPatience);
  auto logs = [&] {
    return caller.shown() + "\ncaller:\n" + ReadHostFile(work.path() / "caller.txt") + "\ndoor:\n" +
           ReadHostFile(work.path() / "door.txt");
  };
  auto step = [&](const std::string& shown, const std::string& keys) {
    ASSERT_TRUE(caller.WaitFor(shown)) << shown << "\n" << logs();
    caller.Keys(keys);
  };
  step("Enter Command [ D U S V Q ]", "d");
  step("Enter Command", "a");
  for (const auto& download : downloads) step("File to download?", download.first + "\r");
  step("File to download?", "\r");
  step("Enter Command", "q");
  step("Enter Command [ D U S V Q ]", "u");
  step("Enter Command", "a");
  for (const auto& upload : uploads) {
    step("File to upload?", upload.first + "\r");
    step("File description?", "test file\r");
  }
  step("File to upload?", "\r");
  step("Enter Command", "s");
  step("to start transfer? ", "\r");
  step("Press any key to continue....", " ");
  step("Enter Command [ D U S V Q ]", "q");
  EXPECT_EQ(caller.WaitExit(kPatience), 0) << logs();
  EXPECT_EQ(door.WaitExit(kPatience), 0) << logs();

  for (const auto& [name, bytes] : downloads) {
    EXPECT_EQ(Hash(ReadHostFile(received / name)), Hash(bytes)) << "download " << name;
  }
  for (const auto& [name, bytes] : uploads) {
    EXPECT_EQ(Hash(ReadHostFile(tree.HostPath(tree.uploadDirectory + name))), Hash(bytes))
        << "upload " << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, BinaryTransfer,
    testing::Values(LineCase{"Telnet", "telnet-listen", true},
                    LineCase{"RawTcp", "tcp-listen", false},
                    LineCase{"TelnetUtf8", "telnet-listen", true, "COM1.charset = utf-8\n"},
                    LineCase{"RawTcpUtf8", "tcp-listen", false, "COM1.charset = utf-8\n"},
                    LineCase{"Stdio", "stdio", false, "", true}),
    PrintName);

}  // namespace
}  // namespace e2e
