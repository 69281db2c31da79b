#include "bbs/listing_display.h"

#include <algorithm>

#include "term/palette.h"

namespace bbs {
namespace {

constexpr size_t kThousandsComma = 17;  // column 18
constexpr size_t kSizeColumn = 12;      // columns 13-21
constexpr size_t kDateColumn = 21;      // columns 22-31
constexpr size_t kTextColumn = 33;      // column 34 on

}  // namespace

bool HasListingColumns(std::string_view line) {
  return line.size() > kThousandsComma && line[kThousandsComma] == ',';
}

void ColourListingColumns(std::string_view stored, std::string& coloured) {
  // A place past the end of a short line is its end, so colours meant for
  // columns a short line lacks all come after its text, in column order.
  auto upTo = [&](size_t column) { return std::min(column, stored.size()); };
  size_t size = upTo(kSizeColumn), date = upTo(kDateColumn), text = upTo(kTextColumn);
  coloured.assign(term::BrightWhite());
  coloured.append(stored.substr(0, size)).append(term::Yellow());
  coloured.append(stored.substr(size, date - size)).append(term::LightGreen());
  coloured.append(stored.substr(date, text - date)).append(term::LightCyan());
  coloured.append(stored.substr(text));
}

}  // namespace bbs
