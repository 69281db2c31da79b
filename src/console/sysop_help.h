#pragma once

#include "console/console_context.h"

namespace console {

// F1: the SysOp's help window, for ten seconds or until a key (which it takes).
void ShowSysOpHelp(ConsoleContext& context);

}  // namespace console
