/*
 * Turns the text of a machine file into a MachineConfig and stops at the first bad line with a
 * MachineFileError. Parser walks the text line by line, keeping the current line number and
 * section as shared state, and passes each key and its value to the assigner for that section. The
 * small converters for numbers, flags and drive letters either return a value that is in range or
 * throw, so the assigners store their results without looking again. Some settings also record the
 * line that gave them, for problems found only when the host is set up. Without a file named in
 * the environment the built-in defaults stand.
 */
#include "pc/machine_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "pc/dos/ascii_case.h"
#include "pc/host/line_binding.h"

namespace pc {
namespace {

// Also drops the "\r" of a CRLF file, which std::getline leaves at the end of the line. Text that
// is all blanks gives an empty string: begin reaches end and the second loop has nothing to do.
std::string Trim(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

std::string Lower(std::string_view text) {
  return AsciiLowered(text);
}

std::string Upper(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

// A ";" after a blank starts a comment to the end of the line, so that a
// value may hold ";" itself (PATH = C:\BIN;C:\DOORS) but a note may follow it.
std::string_view WithoutComment(std::string_view line) {
  // Starts at 1 because it looks at the character before. A ";" in the first column is left in
  // place, and Parse skips that line itself.
  for (size_t i = 1; i < line.size(); ++i) {
    if (line[i] == ';' && (line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
  }
  return line;
}

// The whole file, or the system's error number. A directory opens like a
// file; its read says what it is.
int ReadWholeFile(const char* name, std::string& text) {
  int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char buffer[4096];
  int error = 0;
  while (true) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    // A signal that arrived before any data was read costs nothing: the same read is tried again.
    if (got < 0 && errno == EINTR) continue;
    // Kept before close(), which may overwrite errno.
    if (got < 0) error = errno;
    // Zero is the end of the file. A read shorter than the buffer is not, so the loop goes on
    // until it sees zero or an error.
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(fd);
  return error;
}

// The pause after the transfer program is never lengthened by the setting
// that lets it end early.
constexpr uint32_t kLongestQuietAfterRun = 2000;

class Parser {
 public:
  explicit Parser(const std::string& fileName) : fileName_(fileName) {}

  // Never returns, which lets functions with a result, such as Flag, end in a call to it. The
  // message takes line_ as it stands, so it must be called while the faulty line is still the
  // current one.
  [[noreturn]] void Fail(const std::string& key, const std::string& problem) const {
    throw MachineFileError(SettingMessage(fileName_, {line_, key}, problem));
  }

  MachineConfig Parse(const std::string& text) {
    config_.fileName = fileName_;
    std::istringstream input(text);
    std::string raw;
    while (std::getline(input, raw)) {
      ++line_;
      // The comment is cut first so that the blanks before it are trimmed too: "mode = headless ;
      // note" becomes "mode = headless".
      std::string content = Trim(WithoutComment(raw));
      // "#" starts a comment only as the first character that is not blank; later in a line it
      // belongs to the key or value.
      if (content.empty() || content[0] == ';' || content[0] == '#') continue;
      if (content.front() == '[') {
        // A lone "[" is its own last character and fails here, so the size is at least 2 when the
        // brackets are taken off below.
        if (content.back() != ']') Fail(content, "section header without ']'");
        section_ = Lower(Trim(std::string_view(content).substr(1, content.size() - 2)));
        if (!IsKnownSection(section_)) Fail("[" + section_ + "]", "unknown section");
        continue;
      }
      // Splits at the first "=", so a value may contain more of them but a key cannot.
      size_t equals = content.find('=');
      if (equals == std::string::npos) Fail(content, "expected KEY = VALUE");
      std::string key = Trim(content.substr(0, equals));
      if (section_.empty()) Fail(key, "key outside a section");
      // Comes before Assign so that a repeated key is refused before it can overwrite the first
      // value.
      RememberKey(key);
      Assign(key, Trim(content.substr(equals + 1)));
    }
    return config_;
  }

 private:
  // A key given twice is a mistake whichever line was meant: the second
  // would silently win. Keys are the same without regard to case ("C" and "c:"
  // are one drive); a section may be opened again, its keys are still its own.
  void RememberKey(const std::string& key) {
    std::string name = Upper(key);
    // Only drive keys lose their colon, matching what DriveLetter accepts.
    if (section_ == "drives" && name.size() == 2 && name[1] == ':') name.pop_back();
    // No line holds a "\n", so it separates section and key without ambiguity. try_emplace leaves
    // an existing entry alone, and place->second is then the line of the first use.
    auto [place, added] = keyLines_.try_emplace(section_ + "\n" + name, line_);
    if (!added)
      Fail(key, "given twice in [" + section_ + "] (first on line " +
                    std::to_string(place->second) + ")");
  }

  static bool IsKnownSection(const std::string& name) {
    return name == "drives" || name == "serial" || name == "environment" || name == "dos" ||
           name == "ems" || name == "console" || name == "exec";
  }

  // Parse lets only known sections through, so whatever is left after these tests is "console". A
  // section added to IsKnownSection needs its own branch here, or its keys end up in
  // AssignConsole.
  void Assign(const std::string& key, const std::string& value) {
    if (section_ == "drives") return AssignDrive(key, value);
    if (section_ == "serial") return AssignSerial(key, value);
    if (section_ == "environment") return AssignEnvironment(key, value);
    if (section_ == "dos") return AssignDos(key, value);
    if (section_ == "ems") return AssignEms(key, value);
    if (section_ == "exec") return AssignExec(key, value);
    AssignConsole(key, value);
  }

  // Accepts "c" or "C:" and returns 'C'. The text is taken by value so the colon can be removed;
  // key serves only the error message, since the floppy list passes words from a value instead.
  char DriveLetter(const std::string& key, std::string text) const {
    if (!text.empty() && text.back() == ':') text.pop_back();
    if (text.size() != 1 || !std::isalpha(static_cast<unsigned char>(text[0]))) {
      Fail(key, "not a drive letter: " + text);
    }
    return AsciiUpper(text[0]);
  }

  void AssignDrive(const std::string& key, const std::string& value) {
    char letter = DriveLetter(key, key);
    if (value.empty() || value[0] != '/') Fail(key, "drive root must be an absolute host path");
    config_.drives[letter] = value;
    // Whether the directory exists is not checked here; the recorded line lets a later failure
    // still point at the file.
    config_.driveSources[letter] = {line_, key};
  }

  uint32_t Number(const std::string& key, const std::string& value, uint32_t low, uint32_t high,
                  int base = 10) const {
    uint32_t number = 0;
    // from_chars skips no blanks and takes no sign or "0x" prefix for an unsigned number, and it
    // reports overflow as an error. The test of end refuses trailing text, so "12x" fails although
    // 12 was read.
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number, base);
    if (error != std::errc() || end != value.data() + value.size() || value.empty() ||
        number < low || number > high) {
      Fail(key, "bad value '" + value + "' (expected " + std::to_string(low) + ".." +
                    std::to_string(high) + ")");
    }
    return number;
  }

  bool Flag(const std::string& key, const std::string& value) const {
    std::string lower = Lower(value);
    if (lower == "yes" || lower == "true" || lower == "1" || lower == "on") return true;
    if (lower == "no" || lower == "false" || lower == "0" || lower == "off") return false;
    Fail(key, "bad value '" + value + "' (expected yes or no)");
  }

  // Finds the port or creates it with its defaults, so "COM1.irq" may come before the "COM1" line.
  // The reference points into a vector that a later push_back may move: use it only while handling
  // the current key.
  SerialPortSetup& Port(int number) {
    for (SerialPortSetup& port : config_.serial) {
      if (port.number == number) return port;
    }
    config_.serial.push_back({});
    config_.serial.back().number = number;
    return config_.serial.back();
  }

  void AssignSerial(const std::string& key, const std::string& value) {
    std::string upper = Upper(key);
    // Tested first because it is the one serial key that names no port.
    if (Lower(key) == "answer wait") {
      config_.answerWaitSeconds = Number(key, value, 0, 3600);
      return;
    }
    if (upper.size() < 4 || upper.compare(0, 3, "COM") != 0 || upper[3] < '1' || upper[3] > '4') {
      Fail(key, "unknown key (expected COM1..COM4)");
    }
    // "COM2.irq" gives port 2 and field ".irq". "COM12" gives port 1 and field "2", which matches
    // nothing below and ends as an unknown key.
    SerialPortSetup& port = Port(upper[3] - '0');
    std::string field = upper.size() == 4 ? "" : Lower(upper.substr(4));
    if (field.empty()) return AssignBinding(key, value, port);
    if (field == ".uart") return AssignUart(key, value, port);
    if (field == ".base") {
      // Plain hexadecimal: "3F8" is 0x3F8, while "0x3F8" stops at the "x" and is refused. The
      // range keeps the cast from losing bits.
      port.base = static_cast<uint16_t>(Number(key, Lower(value), 0x100, 0xFFFF, 16));
      return;
    }
    if (field == ".irq") {
      port.irq = static_cast<uint8_t>(Number(key, value, 2, 15));
      return;
    }
    if (field == ".charset") return AssignCharset(key, value, port);
    Fail(key, "unknown key");
  }

  void AssignBinding(const std::string& key, const std::string& value, SerialPortSetup& port) {
    // Without a space find returns npos and substr takes the whole value, so "stdio" is its own
    // kind. "TCP host:23" gives kind "tcp" and argument "host:23".
    std::string kind = Lower(value.substr(0, value.find(' ')));
    std::string argument =
        value.find(' ') == std::string::npos ? "" : Trim(value.substr(value.find(' ')));
    bool known = kind == "pty" || kind == "tty" || kind == "tcp-listen" || kind == "tcp" ||
                 kind == "fd" || kind == "telnet-listen" || kind == "telnet" || kind == "stdio" ||
                 kind == "door32";
    if (!known) {
      Fail(key, "unknown line binding '" + kind +
                    "' (pty, tty, tcp-listen, tcp, fd, telnet-listen, telnet, stdio, door32)");
    }
    // door32 is resolved when the machine is built: DOOR32.SYS is the BBS's
    // for this one call, and may not be there yet when the file is checked.
    if (kind == "stdio" || kind == "door32") {
      if (!argument.empty()) Fail(key, kind + " takes no argument");
      port.binding = kind;
      config_.bindingSources[port.number] = {line_, key};
      return;
    }
    if (argument.empty()) Fail(key, "line binding '" + kind + "' needs an argument");
    // Rewritten in its normal form before the check and the store below, so "3 TELNET" is kept as
    // "3 telnet".
    if (kind == "fd") argument = DescriptorArgument(key, argument);
    if (kind == "tcp" || kind == "tcp-listen" || kind == "telnet" || kind == "telnet-listen") {
      // The last colon marks the port, which lets the host part contain colons itself. Number is
      // called only for its check; the argument stays text.
      size_t colon = argument.rfind(':');
      if (colon == std::string::npos || colon == 0) Fail(key, "expected HOST:PORT");
      Number(key, argument.substr(colon + 1), 0, 65535);
    }
    // An empty result means that the binding was accepted.
    std::string problem = host::BindingProblem(kind, argument);
    if (!problem.empty()) Fail(key, problem);
    port.binding = kind + " " + argument;
    config_.bindingSources[port.number] = {line_, key};
  }

  // "N" or "N telnet".
  std::string DescriptorArgument(const std::string& key, const std::string& argument) const {
    std::istringstream words(argument);
    std::string number, protocol, more;
    // The third word is read only to notice surplus text; words that are not there stay empty.
    words >> number >> protocol >> more;
    Number(key, number, 0, 65535);
    if (!more.empty() || (!protocol.empty() && Lower(protocol) != "telnet")) {
      Fail(key, "expected fd N or fd N telnet");
    }
    return protocol.empty() ? number : number + " telnet";
  }

  void AssignCharset(const std::string& key, const std::string& value, SerialPortSetup& port) {
    std::string name = Lower(value);
    if (name == "cp437")
      port.charset = LineCharset::kCp437;
    else if (name == "utf-8" || name == "utf8")
      port.charset = LineCharset::kUtf8;
    else
      Fail(key, "unknown character set '" + value + "' (cp437, utf-8)");
  }

  void AssignUart(const std::string& key, const std::string& value, SerialPortSetup& port) {
    std::string upper = Upper(value);
    if (upper == "8250B" || upper == "8250")
      port.uart = UartType::k8250B;
    else if (upper == "16450")
      port.uart = UartType::k16450;
    else if (upper == "16550")
      port.uart = UartType::k16550;
    else if (upper == "16550A")
      port.uart = UartType::k16550A;
    else
      Fail(key, "unknown UART '" + value + "' (8250B, 16450, 16550, 16550A)");
  }

  void AssignEnvironment(const std::string& key, const std::string& value) {
    // Names are stored in upper case, while values keep their case and may be empty.
    std::string name = Upper(key);
    if (name.empty() || name.find_first_of(" =") != std::string::npos)
      Fail(key, "bad variable name");
    for (auto& entry : config_.environment) {
      if (entry.first == name) {
        entry.second = value;
        return;
      }
    }
    config_.environment.emplace_back(name, value);
  }

  void AssignDos(const std::string& key, const std::string& value) {
    std::string name = Lower(key);
    if (name == "version") {
      // Both sides of the dot are whole numbers: "6.22" stores 6 and 22, "6.2" stores 6 and 2. A
      // second dot lands in the minor part, where Number refuses it.
      size_t dot = value.find('.');
      if (dot == std::string::npos) Fail(key, "bad version '" + value + "' (expected like 6.22)");
      config_.dosMajor = static_cast<uint8_t>(Number(key, value.substr(0, dot), 2, 9));
      config_.dosMinor = static_cast<uint8_t>(Number(key, value.substr(dot + 1), 0, 99));
    } else if (name == "program") {
      // The size is tested before the characters are indexed. A host path ending in "/" would name
      // a directory, not a program, and is refused.
      bool dosPath = value.size() >= 3 && value[1] == ':' && (value[2] == '\\' || value[2] == '/');
      bool hostPath = value.size() >= 2 && value[0] == '/' && value.back() != '/';
      if (!dosPath && !hostPath) {
        Fail(key, "expected a full DOS path like C:\\DOORS\\TANDREL.EXE or a host path");
      }
      config_.programPath = value;
    } else if (name == "memory") {
      config_.memoryKilobytes = Number(key, value, 64, 640);
    } else if (name == "floppies") {
      // The list replaces the set, so an empty value leaves no floppy drives and a letter given
      // twice counts once.
      config_.floppyDrives.clear();
      std::istringstream letters(value);
      std::string letter;
      while (letters >> letter) config_.floppyDrives.insert(DriveLetter(key, letter));
    } else if (name == "ps2") {
      config_.ps2 = Flag(key, value);
    } else {
      Fail(key, "unknown key");
    }
  }

  void AssignEms(const std::string& key, const std::string& value) {
    if (Lower(key) != "kilobytes") Fail(key, "unknown key");
    uint32_t kilobytes = Number(key, value, 0, 32768);
    // Zero passes and stores no EMS memory; 1024 is 64 pages, but 1000 leaves a remainder of 8 and
    // is refused.
    if (kilobytes % 16 != 0) Fail(key, "EMS comes in 16-kilobyte pages");
    config_.emsKilobytes = kilobytes;
  }

  void AssignExec(const std::string& key, const std::string& value) {
    std::string name = Lower(key);
    if (name == "memory") {
      config_.execKilobytes = Number(key, value, 0, 640);
    } else if (name == "upload wait") {
      config_.uploadWaitSeconds = Number(key, value, 1, 3600);
    } else if (name == "quiet after run") {
      config_.quietAfterRunMilliseconds = Number(key, value, 1, kLongestQuietAfterRun);
    } else if (name == "host variables") {
      // The new list replaces the old one. Unlike [environment] names, these keep their case.
      config_.execHostVariables.clear();
      std::istringstream names(value);
      std::string variable;
      while (names >> variable) {
        if (variable.find('=') != std::string::npos)
          Fail(key, "bad variable name '" + variable + "'");
        config_.execHostVariables.push_back(variable);
      }
    } else {
      Fail(key, "unknown key");
    }
  }

  void AssignConsole(const std::string& key, const std::string& value) {
    if (Lower(key) == "terminal") {
      if (value.empty() || value[0] != '/') Fail(key, "expected a terminal's host path");
      config_.consoleTerminal = value;
      config_.consoleTerminalSource = {line_, key};
      return;
    }
    if (Lower(key) != "mode") Fail(key, "unknown key");
    std::string mode = Lower(value);
    if (mode == "terminal")
      config_.consoleMode = ConsoleMode::kTerminal;
    else if (mode == "headless")
      config_.consoleMode = ConsoleMode::kHeadless;
    else
      Fail(key, "bad value '" + value + "' (terminal or headless)");
  }

  std::string fileName_;
  // Counts from 1, as Parse raises it before looking at a line.
  int line_ = 0;
  // In lower case; empty until the first header, which is how Parse detects a key outside a
  // section.
  std::string section_;
  std::map<std::string, int> keyLines_;  // section and key -> the line that gave it
  MachineConfig config_;
};

}  // namespace

// An empty key drops out together with its colon, but the line is printed even when it is 0. The
// control characters are replaced in the finished text, which covers the file name and the problem
// as well as the key.
std::string SettingMessage(const std::string& fileName, const SettingSource& source,
                           const std::string& problem) {
  std::ostringstream message;
  message << fileName << ":" << source.line;
  if (!source.key.empty()) message << ": " << source.key;
  message << ": " << problem;
  // The key is the file's text: it must not reach the terminal as a control.
  std::string text = message.str();
  for (char& c : text) {
    // The cast keeps bytes from 0x80 up, such as UTF-8 letters, from counting as negative and
    // turning into "?".
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

MachineConfig ParseMachineFile(const std::string& text, const std::string& fileName) {
  return Parser(fileName).Parse(text);
}

MachineConfig LoadMachineConfigFromEnvironment() {
  const char* name = std::getenv("TANDREL_MACHINE");
  // An empty variable counts as unset.
  if (name == nullptr || *name == '\0') return {};
  std::string text;
  if (int error = ReadWholeFile(name, text); error != 0) {
    throw MachineFileError(std::string(name) + ": cannot be read: " + std::strerror(error));
  }
  return ParseMachineFile(text, name);
}

}  // namespace pc
