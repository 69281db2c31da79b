#pragma once

#include <string>
#include <string_view>

namespace hslink {

// What the caller's side has said since this program offered it a ZMODEM
// session: nothing yet, something of its ZMODEM program's, or a key that
// says it is done (Enter or Esc).
enum class CallerAnswer { kNothingYet, kZmodem, kFinished };

// Reads the caller's bytes until they answer. Every ZMODEM frame, and the
// cancel a ZMODEM program sends, holds ZDLE (Ctrl-X); a person at a plain
// terminal does not type it. The "rz" and Enter that a ZMODEM sender types
// before its first frame, to start a receiver at a shell, is not the
// caller's Enter.
class CallerAnswerWatch {
 public:
  CallerAnswer Take(std::string_view bytes);
  CallerAnswer answer() const { return answer_; }
  // Whether anything of a ZMODEM program's has come, before or after a key.
  bool zmodemHeard() const { return zmodemHeard_; }

 private:
  CallerAnswer answer_ = CallerAnswer::kNothingYet;
  bool zmodemHeard_ = false;
  std::string typed_;  // the start of the line typed so far
};

}  // namespace hslink
