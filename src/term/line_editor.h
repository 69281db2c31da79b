#pragma once

#include <cstdint>
#include <string>

namespace term {

// The line editor's buffer and cursor, one key at a time: what the caller types
// into an answer. It keeps a fixed-width buffer of blanks, so Left and then
// typing overwrites, and characters right of the cursor stay in the answer.
class LineEditor {
 public:
  // maxLength 1 to 255; other values are brought into that range.
  explicit LineEditor(int maxLength);

  // Applies one key code and returns what to echo to the caller for it.
  std::string Apply(uint8_t key);

  bool finished() const { return finished_; }
  // The answer without trailing blanks; empty after Esc, or Enter at position 0.
  std::string Result() const;

 private:
  std::string TypeCharacter(uint8_t key);
  std::string Backspace();
  std::string CursorLeft();

  std::string buffer_;
  int cursor_ = 0;  // characters left of the caller's cursor
  bool finished_ = false;
  bool empty_ = false;
};

}  // namespace term
