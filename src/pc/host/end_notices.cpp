/*
 * Turns DOS text lines into prefixed, newline-ended UTF-8 notices and writes them in order to the
 * host's standard error.
 */
#include "pc/host/end_notices.h"

#include "pc/host/console_glyphs.h"
#include "pc/host/standard_streams.h"

namespace pc::host {

std::string EndNoticeText(std::string_view line) {
  return "tandrel: " + Utf8OfDosText(line) + "\n";
}

void WriteEndNotices(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) WriteStandardError(EndNoticeText(line));
}

}  // namespace pc::host
