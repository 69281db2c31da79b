#pragma once

#include "console/sysop_console.h"

namespace console {

// F1: the SysOp's help window, for ten seconds or until a key (which it takes).
void ShowSysOpHelp(SysOpConsole& context);

}  // namespace console
