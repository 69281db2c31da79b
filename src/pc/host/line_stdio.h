#pragma once

#include <memory>
#include <string>

#include "pc/host/line_connection.h"

namespace pc::host {

// "stdio": the caller on standard input and output (a BBS's stdio door, an
// SSH forced command, socket activation). The caller is there from the
// start; carrier lasts until standard input ends or either side hangs up.
// Hanging up puts /dev/null in their place, so that the other side sees the
// end and nothing the door opens later takes those numbers.
class StdioLine final : public ConnectionLine {
 public:
  StdioLine();
  ~StdioLine() override;

 protected:
  int Answer(int) override { return -1; }
  void CallEnded() override;

 private:
  bool ended_ = false;
};

// The binding for standard input and output: a terminal line when they are
// a terminal, otherwise a stream of the two.
std::unique_ptr<LineBinding> MakeStdioLine(std::string& error);

}  // namespace pc::host
