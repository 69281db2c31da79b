#pragma once

namespace pc {

// How a forked child tells its parent why exec failed: the errno goes down
// a close-on-exec pipe, which a successful exec closes empty. Async-signal-
// safe, for use between fork and exec.
[[noreturn]] void ReportExecFailure(int reportWrite);

// 0 once the child's exec succeeded (the pipe closed empty), else its errno.
int ExecFailureFrom(int reportRead);

}  // namespace pc
