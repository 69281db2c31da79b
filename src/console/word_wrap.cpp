/*
 * Follows the current chat line so that filling column 78 yields the bytes that break it. Add
 * stores each character and, when a full line does not end in a blank, looks back for the last one
 * and leaves the break to MoveLastWord, which makes the carried word the start of the new line.
 */
#include "console/word_wrap.h"

namespace console {
namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr char kLineEnd[] = "\r\n";

}  // namespace

void WordWrap::Reset() {
  column_ = 1;
  wrapPoint_ = 1;
  line_.fill(0);
  carry_.fill(0);
}

std::string WordWrap::Add(uint8_t character) {
  if (character == kBackspace) {
    // The erased character stays in line_: the search for a blank runs only on a full line, when
    // it has been typed over.
    if (column_ > 1) --column_;
    return "";
  }
  if (character == kEnter) {
    Reset();
    return "";
  }
  line_[column_] = character;
  ++column_;
  if (column_ <= kWidth) return "";
  if (line_[kWidth] != ' ') {
    wrapPoint_ = 0;
    for (int position = kWidth; position >= 1; --position) {
      if (line_[position] == ' ') {
        wrapPoint_ = position;
        break;
      }
    }
    if (wrapPoint_ > 1) return MoveLastWord();
  }
  Reset();
  return kLineEnd;
}

std::string WordWrap::MoveLastWord() {
  // With the blank at 70, 8 characters move: 8 Backspaces, CR LF, the word, and column_ becomes 9.
  int length = kWidth - wrapPoint_;
  std::string bytes(static_cast<size_t>(length), static_cast<char>(kBackspace));
  bytes += kLineEnd;
  carry_.fill(0);
  for (int i = 0; i < length; ++i) carry_[i + 1] = line_[wrapPoint_ + 1 + i];
  line_.fill(0);
  for (int i = 1; i <= length; ++i) {
    line_[i] = carry_[i];
    bytes += static_cast<char>(carry_[i]);
  }
  column_ = length + 1;
  wrapPoint_ = 1;
  carry_.fill(0);
  return bytes;
}

}  // namespace console
