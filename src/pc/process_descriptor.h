#pragma once

#include <sys/types.h>

namespace pc {

// A descriptor that becomes readable when the child `pid` ends, so that a
// wait can poll it beside the line; -1 where the kernel has none to give.
int OpenProcessDescriptor(pid_t pid);

}  // namespace pc
