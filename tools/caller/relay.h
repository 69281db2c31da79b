#pragma once

#include <functional>

#include "caller/zmodem_start.h"

namespace caller {

// The byte that ends the session from the caller's side (Ctrl-]), as it would
// on a terminal program's hang-up key; it is never sent down the line.
inline constexpr unsigned char kHangUpKey = 0x1D;

enum class RelayEnd { kLineClosed, kHungUp, kError };

// Copies bytes both ways until the line closes or the person presses the
// hang-up key. When the keyboard side ends (end of file), the line is still
// shown until it closes. With `translate`, the door's bytes are shown as a BBS
// caller's terminal shows them (TranslateForScreen); otherwise raw.
// With `answer`, a ZMODEM session the door opens is handed to it with the
// line, as a ZMODEM terminal starts its transfer, and the relay goes on when
// it returns with the door's bytes the session left unread, which the
// terminal then takes as its own; the session's bytes are not shown.
using TransferHandler = std::function<std::string(ZmodemStart kind, int lineFd)>;
RelayEnd Relay(int keyboardFd, int screenFd, int lineFd, bool translate,
               const TransferHandler& answer = {});

}  // namespace caller
