#pragma once

#include <functional>
#include <string_view>

#include "pc/machine.h"

namespace errors {

// Where the framed notice goes: the DOS console, that is the local screen.
// An empty member is the local screen's own: the video state recorded when
// the reporter is installed, teletype output drawn by the host console, the
// cursor switched on.
struct ReportConsole {
  // Clears the screen and restores the text mode and cursor size of the start.
  std::function<void()> reset;
  // Code-page-437 bytes, lines ended by CR LF.
  std::function<void(std::string_view)> write;
  std::function<void()> cursorOn;
};

// Chains the runtime error reporter in front of the exit procedures already
// installed. At program end it does nothing unless a runtime error is pending;
// then it appends the report to MIRALOFT.ERR in the current directory, shows
// the notice and leaves the error number as the exit code. It is also the
// report a fatal signal leaves.
void InstallRuntimeErrorReporter(pc::Machine& machine, ReportConsole console = {});

}  // namespace errors
