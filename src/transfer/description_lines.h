#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace transfer {

// The description standard's own limits.
inline constexpr size_t kDescriptionLines = 10;
inline constexpr size_t kDescriptionLineLength = 45;
// A stored listing line with its CR LF; the listing's readers cut there.
inline constexpr size_t kStoredLineLength = 255;

// An archive's FILE_ID.DIZ as listing lines: split at CR LF, LF or CR and
// ended by Ctrl-Z; ESC sequences and control bytes taken out (a tab stands
// as one blank); each line cut at 45 characters and its trailing blanks
// cut; empty lines before the first and after the last dropped; at most 10.
std::vector<std::string> DescriptionLines(std::string_view text);

// The description part of a listing line (from column 34 on) with the
// archive's lines after it, each behind a continuation mark, as many whole
// ones as fit: the stored line, `columnsBefore` characters before the
// description and CR LF after it, stays within 255 characters. An empty
// description gives way to the first line.
std::string WithContinuationLines(std::string_view description,
                                  const std::vector<std::string>& lines, size_t columnsBefore);

}  // namespace transfer
