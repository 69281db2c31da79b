#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc::host {

// One line of DOS text as the host's standard error shows it: "tandrel: ",
// the text in UTF-8 (every byte as its code-page-437 glyph, so that no byte
// of a file reaches the terminal as a control sequence), a line end.
std::string EndNoticeText(std::string_view line);

// Writes every line to standard error, in order.
void WriteEndNotices(const std::vector<std::string>& lines);

}  // namespace pc::host
