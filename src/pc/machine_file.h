#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/host/console_mode.h"

namespace pc {

enum class UartType { k8250B, k16450, k16550, k16550A };
// What the caller's terminal shows: the door's own bytes, or UTF-8.
enum class LineCharset { kCp437, kUtf8 };

// Where a setting was given: a problem found only when the host is set up
// (a port in use, a directory that is not there) still names its line.
struct SettingSource {
  int line = 0;
  std::string key;
};

struct SerialPortSetup {
  int number = 1;  // COM1..COM4
  // "pty LINK", "tty DEV", "tcp-listen H:P", "tcp H:P", "fd N", ...; "door32"
  // until the machine reads DOOR32.SYS, then the binding it describes.
  std::string binding;
  UartType uart = UartType::k16550A;
  std::optional<uint16_t> base;  // I/O address; the standard one for the port when absent
  std::optional<uint8_t> irq;
  LineCharset charset = LineCharset::kCp437;
};

// The machine file: what the emulated PC is made of and how it maps onto the host.
struct MachineConfig {
  std::string fileName;                // empty: the built-in defaults
  std::map<char, std::string> drives;  // letter -> host root
  std::map<char, SettingSource> driveSources;
  std::vector<SerialPortSetup> serial;
  std::map<int, SettingSource> bindingSources;  // COM number -> the line naming its binding
  // [serial] answer wait: how long a line waits for its caller once the door
  // has raised DTR.
  uint32_t answerWaitSeconds = 30;
  std::vector<std::pair<std::string, std::string>> environment;  // in file order
  uint8_t dosMajor = 6;
  uint8_t dosMinor = 22;
  std::string programPath;  // DOS path the door believes it was started from; empty: own
  uint32_t memoryKilobytes = 640;
  std::set<char> floppyDrives;
  bool ps2 = false;
  uint32_t emsKilobytes = 1024;
  // [exec]: the conventional memory a program run by EXEC needs, and the host
  // variables it gets besides the DOS environment (TANDREL_MACHINE always).
  uint32_t execKilobytes = 450;
  std::vector<std::string> execHostVariables;
  // [exec] upload wait: how long the transfer program waits for the caller's
  // ZMODEM program to answer before it ends that side of the transfer.
  uint32_t uploadWaitSeconds = 20;
  // [exec] quiet after run: for tests and trials, the pause after the
  // transfer program returns ends once the line has been quiet this many
  // milliseconds, instead of always lasting its full length.
  std::optional<uint32_t> quietAfterRunMilliseconds;
  std::optional<ConsoleMode> consoleMode;  // absent: decided by the host terminal
  // [console] terminal: the local screen drawn there and the SysOp's keys
  // read from it, instead of standard input and output.
  std::string consoleTerminal;
  SettingSource consoleTerminalSource{};
};

// A bad machine file: the message names the file, the line and the key.
class MachineFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "FILE:LINE: KEY: problem", the form every machine-file message takes.
std::string SettingMessage(const std::string& fileName, const SettingSource& source,
                           const std::string& problem);

MachineConfig ParseMachineFile(const std::string& text, const std::string& fileName);
// Reads the file named by TANDREL_MACHINE; built-in defaults without it.
MachineConfig LoadMachineConfigFromEnvironment();

}  // namespace pc
