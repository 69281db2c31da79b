/*
 * Edits one answer in a fixed-width buffer, turning each key into a buffer change and the echo for
 * it. Apply takes keys until finished_ is set; Result then gives the trimmed answer.
 */
#include "term/line_editor.h"

#include <algorithm>

#include "term/key_code.h"

namespace term {

namespace {

constexpr int kMaxLineLength = 255;

const std::string kBell(1, static_cast<char>(kKeyBell));

}  // namespace

LineEditor::LineEditor(int maxLength)
    : buffer_(static_cast<size_t>(std::clamp(maxLength, 1, kMaxLineLength)), ' ') {}

std::string LineEditor::Apply(uint8_t key) {
  if (finished_) return {};
  if (key >= 32 && key <= 126) return TypeCharacter(key);
  switch (key) {
    case kKeyEnter:
      finished_ = true;
      // Enter after moving Left to position 0 gives an empty answer, even with characters still in
      // the buffer.
      empty_ = cursor_ == 0;
      return {};
    case kKeyEsc:
      finished_ = true;
      empty_ = true;
      return {};
    case kKeyBackspace:
      return Backspace();
    case kKeyLeft:
      return CursorLeft();
    default:
      return {};
  }
}

std::string LineEditor::TypeCharacter(uint8_t key) {
  ++cursor_;
  // With a width of 3, the fourth character raises cursor_ to 4 and ends the line, neither stored
  // nor echoed.
  if (cursor_ > static_cast<int>(buffer_.size())) {
    // One key past a full line ends it; that key is not part of the answer.
    finished_ = true;
    return {};
  }
  buffer_[cursor_ - 1] = static_cast<char>(key);
  return std::string(1, static_cast<char>(key));
}

std::string LineEditor::Backspace() {
  if (cursor_ == 0) return kBell;
  buffer_.erase(static_cast<size_t>(cursor_ - 1), 1);
  // Refills the place the erase took, so the buffer's size stays the line's limit.
  buffer_.push_back(' ');
  --cursor_;
  return "\b \b";
}

std::string LineEditor::CursorLeft() {
  if (cursor_ == 0) return kBell;
  --cursor_;
  return "\b";
}

std::string LineEditor::Result() const {
  if (empty_) return {};
  const size_t end = buffer_.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : buffer_.substr(0, end + 1);
}

}  // namespace term
