#include "bbs/listing_display.h"

#include <algorithm>

#include "term/palette.h"

namespace bbs {
namespace {

constexpr size_t kThousandsComma = 17;  // column 18
constexpr size_t kSizeColumn = 12;      // columns 13-21
constexpr size_t kDateColumn = 21;      // columns 22-31
constexpr size_t kTextColumn = 33;      // column 34 on

// A place past the end of a short line is its end. Places are counted in the
// stored line, so a colour put at the end never lands inside another one.
void InsertAt(std::string& line, size_t index, size_t storedLength, const std::string& piece) {
  line.insert(std::min(index, storedLength), piece);
}

}  // namespace

bool HasListingColumns(std::string_view line) {
  return line.size() > kThousandsComma && line[kThousandsComma] == ',';
}

std::string ColourListingColumns(std::string_view stored) {
  std::string line(stored);
  // Right to left, so that each place is still counted in the stored line.
  InsertAt(line, kTextColumn, stored.size(), term::LightCyan());
  InsertAt(line, kDateColumn, stored.size(), term::LightGreen());
  InsertAt(line, kSizeColumn, stored.size(), term::Yellow());
  return term::BrightWhite() + line;
}

}  // namespace bbs
