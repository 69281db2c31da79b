#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace console {

// One side's word wrap in the chat: the characters typed on the current line,
// so that a word that would cross the last column moves to the next line.
class WordWrap {
 public:
  static constexpr int kWidth = 78;

  // Takes a typed character (already sent and shown) and returns the bytes
  // that break the line: CR LF, or a Backspace for each character of the
  // last word, CR LF and the word again. Empty when the line goes on.
  std::string Add(uint8_t character);

  int column() const { return column_; }

 private:
  void Reset();
  std::string MoveLastWord();

  int column_ = 1;     // where the next character goes, 1..kWidth (kWidth + 1: full)
  int wrapPoint_ = 1;  // the blank the line breaks at
  std::array<uint8_t, kWidth + 1> line_{};   // 1-based; 0 is empty
  std::array<uint8_t, kWidth + 1> carry_{};  // the word moved to the next line
};

}  // namespace console
