#pragma once

#include <memory>
#include <string>

#include "pc/host/line_connection.h"

namespace pc::host {

// "fd N" on a socket (or a pipe): the caller is there from the start;
// hanging up closes the descriptor, and no new caller follows.
class InheritedLine final : public ConnectionLine {
 public:
  InheritedLine(int fd, bool isSocket);
  ~InheritedLine() override = default;

 protected:
  int Answer(int) override { return -1; }
};

// The binding for an inherited descriptor: a terminal line when it is a
// terminal, otherwise a connection.
std::unique_ptr<LineBinding> MakeInheritedLine(int fd, std::string& error);

}  // namespace pc::host
