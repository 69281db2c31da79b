/*
 * Turns the command line into an Arguments value and, once a tree is written, formats the text
 * that tells the user how to start the door on it. Parser walks the words once from left to right;
 * its methods share one cursor and one result, and an option that needs a value moves the cursor
 * past it. The first error ends the walk and travels back as text in the result, so printing and
 * exit codes are left to the caller. The functions that look for companion programs probe the disk
 * and fall back on a bare name, and Summary quotes what they return for a shell.
 */
#include "mkbbs/arguments.h"

#include <charconv>
#include <sstream>

#include "mkbbs/transfer_program.h"

namespace mkbbs {
namespace {

// One word as a POSIX shell reads it back: as it is when it holds nothing the
// shell would take apart (a backslash, a blank, a quote ...), else in single quotes.
std::string ShellWord(const std::string& text) {
  // An empty word is not plain: it has to come out as '' or the shell would drop it and shift the
  // words after it.
  bool plain = !text.empty() && text.find_first_not_of(
                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                    "0123456789_./=:+,@%-") == std::string::npos;
  if (plain) return text;
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The whole text must be one decimal number: "12x", " 12" and "+12" fail, and so does a number too
// large for 64 bits. The value may already be overwritten when the range test fails, so it counts
// only when the result is true.
bool ParseNumber(const std::string& text, int64_t low, int64_t high, int64_t& value) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty() &&
         value >= low && value <= high;
}

// Good for one Parse: the cursor and the result are not reset. The argument vector is held by
// reference and must outlive the parser.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  // The cursor moves on before Take runs, so an option finds its value at next_.
  Arguments Parse() {
    while (next_ < arguments_.size() && result_.error.empty()) Take(arguments_[next_++]);
    // A request for help needs no directory, and an earlier error is not replaced by this one.
    // Help does not end the walk, so help and an error can both be set.
    if (result_.error.empty() && !result_.help && result_.outputDirectory.empty()) {
      result_.error = "no output directory given";
    }
    return result_;
  }

 private:
  // Sees only words that no option has taken as its value. A word with a single dash, other than
  // -h, counts as the output directory.
  void Take(const std::string& argument) {
    if (argument == "-h" || argument == "--help") {
      result_.help = true;
    } else if (argument.rfind("--", 0) == 0) {
      Option(argument);
    } else if (result_.outputDirectory.empty()) {
      result_.outputDirectory = argument;
    } else {
      result_.error = "unexpected argument: " + argument;
    }
  }

  // Takes the next word whatever it looks like, which lets "--security -5" work but also makes
  // "--bbs-name --force" a board named --force. An empty return may be a real empty value, so
  // callers tell failure by the error text.
  std::string Value(const std::string& option) {
    if (next_ >= arguments_.size()) {
      result_.error = option + " needs a value";
      return {};
    }
    return arguments_[next_++];
  }

  // The target is written only after the range test, so a bad value leaves the default in place.
  // The cast does not check anything: the limits passed in must fit T.
  template <typename T>
  void Number(const std::string& option, int64_t low, int64_t high, T& target) {
    std::string text = Value(option);
    // Parse calls Take only while there is no error, so one found here was set by Value just now.
    if (!result_.error.empty()) return;
    int64_t value = 0;
    if (!ParseNumber(text, low, high, value)) {
      result_.error = option + ": expected a number from " + std::to_string(low) + " to " +
                      std::to_string(high) + ", got '" + text + "'";
      return;
    }
    target = static_cast<T>(value);
  }

  // Names must match exactly, so "--seed=5" is unknown. Every match returns, which is what keeps
  // the error at the end for unmatched names.
  void Option(const std::string& option) {
    BbsOptions& o = result_.options;
    // The seed is unsigned 64-bit, but numbers are read as signed ones, hence the upper limit.
    if (option == "--seed") return Number(option, 0, INT64_MAX, o.seed);
    if (option == "--areas") return Number(option, 0, 1000, o.areas);
    if (option == "--files-per-area") return Number(option, 0, 10000, o.filesPerArea);
    if (option == "--listing-lines") return Number(option, 0, 100000, o.listingLines);
    if (option == "--node") return Number(option, 1, 255, o.node);
    if (option == "--speed") return Number(option, 0, 115200, o.caller.connectSpeed);
    if (option == "--security") return Number(option, -32768, 32767, o.caller.securityLevel);
    if (option == "--minutes") return Number(option, 0, 1440, o.caller.minutesLeft);
    if (option == "--daily-bytes") {
      return Number(option, 0, INT32_MAX, o.caller.maxDownloadBytesPerDay);
    }
    if (option == "--daily-files") return Number(option, 0, 32767, o.caller.maxDownloadsPerDay);
    // Zero is refused because in BbsOptions it means that the setting is not written.
    if (option == "--quiet-after-run") {
      return Number(option, 1, 2000, o.quietAfterRunMilliseconds);
    }
    if (option == "--force") return void(result_.force = true);
    // Each use adds another line; for the other options with a value the last use wins.
    if (option == "--config") return o.configKeys.push_back(Value(option));
    if (option == "--serial") return void(o.serialBinding = Value(option));
    if (option == "--bbs-name") return void(o.bbsName = Value(option));
    if (option == "--hslink") return void(o.transferProgram = Value(option));
    if (option == "--no-proper-case") return void(o.properCaseDescriptions = false);
    if (option == "--queue-areas") return void(o.queueAreas = true);
    if (option == "--console") return Choice(option, {"terminal", "headless"}, o.consoleMode);
    if (option == "--layout") {
      // After a bad value this stays empty and the layout becomes kSpitfire, which does not matter
      // because the error is set.
      std::string layout;
      Choice(option, {"sfdoors", "doorsys"}, layout);
      o.layout = layout == "doorsys" ? DropLayout::kDoorSys : DropLayout::kSpitfire;
      return;
    }
    result_.error = "unknown option: " + option;
  }

  // Compares case and all, and leaves the target alone unless a choice matches.
  void Choice(const std::string& option, std::initializer_list<const char*> choices,
              std::string& target) {
    std::string value = Value(option);
    if (!result_.error.empty()) return;
    for (const char* choice : choices) {
      if (value == choice) {
        target = value;
        return;
      }
    }
    result_.error = option + ": unknown value '" + value + "'";
  }

  const std::vector<std::string>& arguments_;
  // Index of the first word not yet taken, either as an argument or as a value.
  size_t next_ = 0;
  Arguments result_;
};

}  // namespace

// A const at namespace scope is private to its source file by default; the extern declaration in
// the header is what lets other files link to it.
const char* const kUsage =
    "usage: tandrel-mkbbs OUTPUT-DIRECTORY [options]\n"
    "  --force               write into a directory that is not empty (files\n"
    "                        of an earlier tree there are replaced)\n"
    "  --seed N              the tree drawn from this seed (default 1)\n"
    "  --areas N             file areas (default 6)\n"
    "  --files-per-area N    files in each area that is not left empty (default 5)\n"
    "  --listing-lines N     lines in each area listing, at least one a file\n"
    "  --node N              node number (default 1)\n"
    "  --layout L            drop file: sfdoors (33 lines) or doorsys (DOOR.SYS)\n"
    "  --speed BPS           caller's connect speed; 0 (default) is a local run\n"
    "  --security N          caller's security level (default 50)\n"
    "  --minutes N           caller's minutes left (default 60, at most 1440)\n"
    "  --daily-bytes N       caller's download bytes a day (default 2000000;\n"
    "                        150000 of them are taken today)\n"
    "  --daily-files N       caller's downloads a day (default 20; 2 taken today)\n"
    "  --config KEY          a line added to TANDREL.CFG (NODUPCHK, NOSWAP, ...)\n"
    "  --serial BINDING      COM port binding for the machine file (pty LINK, tcp-listen H:P)\n"
    "  --console MODE        the door's console: terminal (drawn in the terminal the\n"
    "                        door runs in) or headless (default)\n"
    "  --quiet-after-run MS  for tests and trials: the door's pause after a transfer\n"
    "                        ends once the line has been quiet MS milliseconds\n"
    "                        (1 to 2000; default: the whole pause)\n"
    "  --hslink PROGRAM      the transfer program linked as C:\\BIN\\HSLINK.EXE\n"
    "                        (default: tandrel-hslink beside this program, or on the PATH)\n"
    "  --bbs-name TEXT       the BBS= name\n"
    "  --no-proper-case      SFSYSTEM.DAT asks for descriptions as typed\n"
    "  --queue-areas         area 1 open, its first file also in area 2, the last area\n"
    "                        closed but listed for all (for trying the queue menus)\n";

Arguments ParseArguments(const std::vector<std::string>& arguments) {
  return Parser(arguments).Parse();
}

// Looks in the program's own directory first, then two levels above it: from build/tools/mkbbs
// that is build. An empty path, as when the program could not find itself, skips both.
std::string DoorProgramBeside(const std::filesystem::path& mkbbsProgram) {
  std::filesystem::path directory = mkbbsProgram.parent_path();
  for (const std::filesystem::path& door :
       {directory / "tandrel", directory.parent_path().parent_path() / "tandrel"}) {
    // With an error code the lookup does not throw for a missing or unreadable path; it counts as
    // not found.
    std::error_code ignored;
    if (!directory.empty() && std::filesystem::is_regular_file(door, ignored)) {
      return std::filesystem::absolute(door, ignored).lexically_normal().string();
    }
  }
  return "tandrel";
}

std::string CallerProgramBeside(const std::filesystem::path& mkbbsProgram) {
  std::filesystem::path directory = mkbbsProgram.parent_path();
  // Without this an empty directory would make the search look in the current directory.
  if (directory.empty()) return kCallerProgramFile;
  std::vector<std::filesystem::path> places = {directory / kCallerProgramFile};
  // Only a directory named mkbbs is taken for a build tree; build/tools/mkbbs then leads to
  // build/tools/caller.
  if (directory.filename() == "mkbbs") {
    places.push_back(directory.parent_path() / "caller" / kCallerProgramFile);
  }
  for (const std::filesystem::path& caller : places) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(caller, ignored)) {
      return std::filesystem::absolute(caller, ignored).lexically_normal().string();
    }
  }
  return kCallerProgramFile;
}

namespace {

// Where the caller tool reaches a line the door listens on or makes; empty
// for a line the door does not offer to a caller on this host.
std::string CallerTarget(const std::string& binding) {
  // The blank is part of the prefix, so what follows it is the bare target: "pty /tmp/link" gives
  // "/tmp/link".
  for (std::string_view kind : {"pty ", "tcp-listen "}) {
    if (binding.rfind(kind, 0) == 0) return binding.substr(kind.size());
  }
  return {};
}

}  // namespace

// Reads the tree for where things went and the options for the caller, so both must belong to the
// same run. A connect speed of 0 adds /L to the start command.
std::string Summary(const BbsTree& tree, const BbsOptions& options, const std::string& doorProgram,
                    const std::string& callerProgram) {
  std::ostringstream text;
  text << "Drive C:       " << tree.driveRoot.string() << "\n";
  // Empty when the tree came from GenerateBbs alone, which writes no machine file.
  if (!tree.machineFile.empty()) text << "Machine file:  " << tree.machineFile.string() << "\n";
  text << "BBS directory: " << tree.bbsDirectory << "\n"
       << "Drop file:     " << tree.dropDirectory << tree.dropFileName << "\n"
       << "Door:          " << tree.programPath << " (TANDREL.CFG beside it)\n"
       << "Uploads:       " << tree.uploadDirectory << "\n"
       << "File areas:    " << tree.areas.size() << " under C:\\FILES\\\n";
  const CallerSpec& caller = options.caller;
  text << "Caller:        " << caller.fullName << ", security " << caller.securityLevel << ", "
       << caller.minutesLeft << " minutes, " << caller.maxDownloadsPerDay << " files and "
       << caller.maxDownloadBytesPerDay << " bytes a day\n"
       << "Transfer:      " << kProgramDirectory << "HSLINK.EXE -> "
       << (options.transferProgram.empty() ? std::string("(none)")
                                           : options.transferProgram.string())
       << "\n";
  // Pasted into a shell as it is printed.
  text << "Start the door with:\n  TANDREL_MACHINE=" << ShellWord(tree.machineFile.string()) << " "
       << ShellWord(doorProgram) << " " << ShellWord(tree.DoorArguments())
       << (options.caller.connectSpeed == 0 ? " /L" : "") << "\n";
  std::string target = CallerTarget(options.serialBinding);
  if (!target.empty()) {
    text << "Call it from a second terminal with:\n  " << ShellWord(callerProgram) << " "
         << ShellWord(target) << "\n";
  }
  return text.str();
}

}  // namespace mkbbs
