/*
 * Turns the raw text of an archive's description into short plain lines, and joins such lines onto
 * a listing entry. DescriptionLines splits the text, cleans each piece and drops the empty lines
 * at both ends; WithContinuationLines appends lines while the stored entry has room. The split
 * pieces are views into the caller's text and are copied when cleaned.
 */
#include "transfer/description_lines.h"

#include "bbs/listing_line.h"

namespace transfer {
namespace {

constexpr char kEscape = '\x1B';
constexpr char kEndOfText = '\x1A';
constexpr size_t kLineEnd = 2;

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// The position after the ESC sequence that starts at `at`: a control
// sequence (ESC [, parameters, a final byte), or ESC, intermediates, one byte.
size_t AfterEscape(std::string_view line, size_t at) {
  size_t i = at + 1;
  if (i < line.size() && line[i] == '[') {
    // In ESC [1;31m the digits and the semicolon lie below 0x40, so the scan ends at the m and
    // returns the position after it. A sequence with no final byte swallows the rest of the line.
    for (++i; i < line.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(line[i]);
      if (c >= 0x40 && c <= 0x7E) return i + 1;
    }
    return i;
  }
  while (i < line.size() && line[i] >= 0x20 && line[i] <= 0x2F) ++i;
  return i < line.size() ? i + 1 : i;
}

std::string CleanLine(std::string_view line) {
  std::string clean;
  for (size_t i = 0; i < line.size();) {
    char c = line[i];
    if (c == kEscape) {
      i = AfterEscape(line, i);
      continue;
    }
    if (c == '\t') {
      clean += ' ';
    } else if (!IsControl(static_cast<unsigned char>(c))) {
      clean += c;
    }
    ++i;
  }
  // Cut first and trimmed second, as the cut can itself leave a blank at the end. For a line of
  // blanks the search gives npos, and npos + 1 wraps to 0, which erases everything.
  clean.resize(std::min(clean.size(), kDescriptionLineLength));
  clean.erase(clean.find_last_not_of(' ') + 1);
  return clean;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  text = text.substr(0, text.find(kEndOfText));
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // CR LF is one break; taken as two it would put an empty line after each line of text.
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
      ++end;
    }
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::vector<std::string> DescriptionLines(std::string_view text) {
  std::vector<std::string> lines;
  for (std::string_view raw : SplitLines(text)) {
    std::string line = CleanLine(raw);
    // Skipped before the count is tested, so leading empty lines use up none of the ten; empty
    // lines further down do.
    if (lines.empty() && line.empty()) continue;
    if (lines.size() == kDescriptionLines) break;
    lines.push_back(std::move(line));
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::string WithContinuationLines(std::string_view description,
                                  const std::vector<std::string>& lines, size_t columnsBefore) {
  std::string result(description);
  size_t first = 0;
  if (result.empty() && !lines.empty()) result = lines[first++];
  size_t room = kStoredLineLength - kLineEnd;
  for (size_t i = first; i < lines.size(); ++i) {
    // The 1 is for the continuation mark. Room is 253, so with 33 columns before and 180
    // characters so far, a line of 39 still fits and one of 40 ends the loop, even if a shorter
    // one follows.
    if (columnsBefore + result.size() + 1 + lines[i].size() > room) break;
    result += bbs::kContinuationMark;
    result += lines[i];
  }
  return result;
}

}  // namespace transfer
