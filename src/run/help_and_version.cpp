/*
 * Decides whether a command line asks for the usage text or the version, and prints the answer.
 * HelpOrVersionText only picks the text and AnswerHelpOrVersion does the printing, so the choice
 * can be made without any output. Nothing here needs a pc::Machine: the arguments come straight
 * from argc and argv.
 */
#include "run/help_and_version.h"

#include "pc/standard_output.h"
#include "run/version.h"

namespace run {
namespace {

// A raw string: its line breaks, quotes and blanks are kept as they stand, so the columns have to
// be lined up by hand.
constexpr std::string_view kUsage =
    R"(Usage: tandrel [SWITCH]...   (the BBS starts it for one caller on one node)
       tandrel --help | --version

Switches ("-" works as "/", in any case; a value follows "=" or ":"):
  /DAT=DIR        the directory of the caller's drop file (SFDOORS.DAT, ...,
                  DOOR.SYS); empty: the current directory
  /C=FILE         the configuration file (default TANDREL.CFG), looked for as
                  named, in the door's directory, then on the DOS PATH
  /L              a local run: no serial line
  /DEBUG          extra diagnostic lines in the door log
  /CmdLine=FILE   a text file whose lines are added to the command line
A value ends at a blank, "/" or "-": put host paths and names with "-" in
double quotes inside the argument, as in '/DAT="/srv/bbs/node-1/"'.

The machine file, named by the environment variable TANDREL_MACHINE, maps the
emulated PC onto this host: [drives] (C = /srv/bbs), [serial] (COM1 = pty LINK,
tty DEV, tcp-listen HOST:PORT, tcp HOST:PORT or fd N), [environment], [dos],
[ems], [exec] and [console]. Without it drive C: is / and the console is this
terminal.

SysOp keys at the console, while the door waits on the caller's line:
  Esc   end the door at once (exit code 1)
  F1    show the help window
  F3    chat with the caller
  F6    take 5 minutes from the caller (1 when 5 or fewer are left)
  F7    give the caller 5 minutes more
  F9    send the caller back to the BBS with a message
  F10   send the caller back to the BBS without a message

Exit codes: 0 after a normal close; 1 after an abort or for a bad machine
file; 2 when the drop file cannot be read; a runtime error's number (200 and
up) when the door dies of one (the report is in MIRALOFT.ERR).
To try the door: tandrel-mkbbs DIR writes a sample BBS and prints how to start
the door on it; tandrel-caller calls its line (each with --help).
See tandrel(1).
)";

}  // namespace

std::optional<std::string> HelpOrVersionText(const std::vector<std::string>& arguments) {
  // Two or more arguments, such as --help /L, give nothing, and so does none at all; this check
  // also makes arguments[0] below valid.
  if (arguments.size() != 1) return std::nullopt;
  if (arguments[0] == "--help") return std::string(kUsage);
  if (arguments[0] == "--version") {
    // The version tag ends in a code-page-437 byte, shown as its glyph.
    return std::string(kProgramName) + std::string(kVersionTag) + "\n";
  }
  // Case counts here, unlike for the door's own switches: --HELP ends up at this line.
  return std::nullopt;
}

bool AnswerHelpOrVersion(int argc, char** argv) {
  // The program's own name is left out. With argc 0 there is none to skip, and starting at argv +
  // 1 would put the beginning of the range past its end.
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::optional<std::string> text = HelpOrVersionText(arguments);
  if (!text) return false;
  pc::WriteDosTextToStandardOutput(*text);
  return true;
}

}  // namespace run
