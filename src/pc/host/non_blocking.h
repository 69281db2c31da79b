#pragma once

// Turning a host descriptor non-blocking, for the door's lines and for the
// transfer program's relay alike, so that both set the flags the same way.

namespace pc::host {

enum class CloseOnExec { kYes, kNo };

// Marks a descriptor non-blocking and, unless told otherwise, close-on-exec
// (a descriptor of the door's own that no child should inherit); false when
// the descriptor's status flags could not be changed.
bool MakeNonBlocking(int fd, CloseOnExec closeOnExec = CloseOnExec::kYes);

}  // namespace pc::host
