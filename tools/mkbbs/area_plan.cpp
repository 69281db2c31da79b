/*
 * Plans the file areas of a made-up BBS in memory: fields, files and listing lines. PlanAreas
 * passes one seeded random source through the helpers, so adding, dropping or reordering a draw
 * changes what a seed yields from there on. The area number, not chance, settles the special
 * cases: empty areas, the shared file, the listing's place and the missing backslash.
 * ShapeQueueAreas, when asked for, overwrites some results with fixed values once all draws are
 * done, so it disturbs none of them.
 */
#include "mkbbs/area_plan.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "mkbbs/seeded_random.h"
#include "mkbbs/text_layouts.h"

namespace mkbbs {
namespace {

constexpr const char* kTopics[] = {"Communications", "Utilities",  "Games",     "Graphics",
                                   "Programming",    "Text Files", "Sound",     "Door Games",
                                   "Archivers",      "Business",   "Education", "Windows"};
constexpr const char* kStems[] = {"GAME", "UTIL", "EDIT", "TERM", "NEWS", "DOOR", "FONT",
                                  "MODM", "PNT",  "ARC",  "DISK", "TOOL", "MUSC", "CHES"};
constexpr const char* kExtensions[] = {"ZIP", "ARJ", "LZH", "TXT", "EXE", "GIF", "ZOO"};
constexpr const char* kDescriptions[] = {
    "Space game with VGA graphics",  "Disk cache utility v2.1",
    "Full screen text editor",       "Terminal program with ANSI music",
    "Weekly BBS news letter",        "Multi-node door game",
    "Bitmap fonts for DTP",          "Modem init strings for 14.4k",
    "Paint program, mouse required", "Fast archiver, shareware",
    "Chess against the computer",    "DOS shell with menus",
};
// Level 0 fills two of the seven slots that Pick chooses from.
constexpr int16_t kLevels[] = {0, 0, 10, 20, 50, 100, 200};

template <typename T, size_t N>
const T& Pick(SeededRandom& random, const T (&items)[N]) {
  return items[random.Between(0, N - 1)];
}

// Pads to three digits: 7 gives "AREA007", within the eight characters of a DOS name.
std::string AreaDirectoryName(int number) {
  char name[16];
  std::snprintf(name, sizeof name, "AREA%03d", number);
  return name;
}

// A stem has at most four letters, so with four digits and a three-letter extension the name fits
// 8.3, as in "PNT0042.ZIP".
std::string FileName(SeededRandom& random) {
  char name[16];
  std::snprintf(name, sizeof name, "%s%04d.%s", Pick(random, kStems),
                static_cast<int>(random.Between(0, 9999)), Pick(random, kExtensions));
  return name;
}

int64_t FileSize(SeededRandom& random) {
  // Read as a percentage: 1 to 3 gives an empty file, 4 to 20 one below 1000 bytes, which needs no
  // thousands separator, and the rest larger ones.
  int kind = static_cast<int>(random.Between(1, 100));
  if (kind <= 3) return 0;
  if (kind <= 20) return random.Between(1, 999);
  return random.Between(1000, 2500000);
}

std::string Description(SeededRandom& random) {
  std::string text = Pick(random, kDescriptions);
  // Some stored lines run on over continuation marks.
  if (random.Chance(20)) text += std::string(1, '\x02') + Pick(random, kDescriptions);
  // Drawn apart from the chance above, so a description has one, two or three parts.
  if (random.Chance(5)) text += std::string(1, '\x02') + "Requires 640K and a hard disk";
  return text;
}

CalendarDate ListingDate(SeededRandom& random) {
  // Day, month, year; stopping at day 28 keeps the date valid in every month.
  return {static_cast<int>(random.Between(1, 28)), static_cast<int>(random.Between(1, 12)),
          static_cast<int>(random.Between(1992, 1995))};
}

std::string LineFor(SeededRandom& random, const GeneratedFile& file) {
  // Listings made by different tools: most group thousands, some do not.
  std::string size = random.Chance(75) ? SizeField(file.size) : PlainSizeField(file.size);
  return ListingLine(file.name, size, ListingDate(random), file.description);
}

AreaFields FieldsFor(SeededRandom& random, int number, const std::string& directory) {
  AreaFields fields;
  // Area 1 is fixed at level 0 and takes no draw for it.
  fields.accessLevel = number == 1 ? 0 : Pick(random, kLevels);
  fields.name = std::string(Pick(random, kTopics)) + " #" + std::to_string(number);
  // Every other directory is stored without its backslash, as SysOps type them.
  fields.directory = number % 2 == 0 ? directory : directory.substr(0, directory.size() - 1);
  fields.visibleToAll = random.Chance(30);
  fields.exactLevel = number != 1 && random.Chance(10);
  // Areas 4, 8, 12 and so on get kind 1, which PlanAreas turns into a listing outside the area's
  // own directory.
  fields.listingKind = number % 4 == 0 ? 1 : 0;
  return fields;
}

}  // namespace

std::vector<GeneratedArea> PlanAreas(const BbsOptions& options, const std::string& areaRoot,
                                     const std::string& listingDirectory) {
  SeededRandom random(options.seed);
  std::vector<GeneratedArea> areas;
  for (int number = 1; number <= options.areas; ++number) {
    GeneratedArea area;
    area.number = number;
    // Ends in a backslash because the listing path is appended to it directly; the copy in
    // `fields` may lack it.
    area.directory = areaRoot + AreaDirectoryName(number) + "\\";
    area.fields = FieldsFor(random, number, area.directory);
    area.listingPath = area.fields.listingKind == 1
                           ? listingDirectory + "SFFILES." + std::to_string(number)
                           : area.directory + "SFFILES.BBS";
    // True for areas 3, 10, 17 and so on. They hold no files but can still get listing lines
    // below.
    bool empty = number % 7 == 3;
    std::set<std::string> names;
    // Area 2 holds area 1's first file too: a name present in two areas.
    if (number == 2 && !empty && !areas[0].files.empty()) {
      area.files.push_back(areas[0].files.front());
      names.insert(area.files.back().name);
    }
    int wanted = empty ? 0 : options.filesPerArea;
    // The size includes a file copied from area 1, so area 2 draws one fewer.
    while (static_cast<int>(area.files.size()) < wanted) {
      GeneratedFile file{FileName(random), FileSize(random), Description(random)};
      // A repeated name is thrown away and drawn again. FileName can form at most 14 * 10000 * 7 =
      // 980000 names, so filesPerArea must stay below that for the loop to end.
      if (!names.insert(file.name).second) continue;
      area.files.push_back(std::move(file));
    }
    // Lines follow the order of the files, which ShapeQueueAreas relies on when it rewrites the
    // first one.
    for (const GeneratedFile& file : area.files) area.listingLines.push_back(LineFor(random, file));
    // Pads the listing with entries that have no file in the area: 5 files and listingLines 8 give
    // 3 such lines. A smaller listingLines cuts nothing.
    while (static_cast<int>(area.listingLines.size()) < options.listingLines) {
      GeneratedFile offline{FileName(random), FileSize(random), Description(random)};
      area.listingLines.push_back(LineFor(random, offline));
    }
    areas.push_back(std::move(area));
  }
  if (options.queueAreas) ShapeQueueAreas(areas);
  return areas;
}

void ShapeQueueAreas(std::vector<GeneratedArea>& areas) {
  if (areas.empty()) return;
  GeneratedArea& first = areas.front();
  first.fields.accessLevel = 0;
  first.fields.exactLevel = false;
  if (!first.files.empty()) {
    // Stays valid below, since only the second area's vector may grow.
    GeneratedFile& shared = first.files.front();
    shared.size = 12345;
    // A hex escape takes in every hex digit after it. "S" and "T" end it here, but a text starting
    // with A to F would need its literal split after \x02.
    shared.description = "Shared by two areas\x02Second display line\x02Third display line";
    // Rewritten with the file so that the two agree; needs at least one listing line, which
    // PlanAreas gives for each file.
    first.listingLines.front() =
        ListingLine(shared.name, SizeField(shared.size), {7, 3, 1994}, shared.description);
    if (areas.size() > 1) {
      GeneratedArea& second = areas[1];
      // Found by name, since size and description have just changed. Without a match the file is
      // added, so both areas hold it either way.
      auto same = std::find_if(second.files.begin(), second.files.end(),
                               [&](const GeneratedFile& f) { return f.name == shared.name; });
      if (same != second.files.end())
        *same = shared;
      else
        second.files.push_back(shared);
    }
  }
  // With fewer than three areas the last one would be the first or second, which share the file,
  // so none is closed.
  if (areas.size() >= 3) {
    AreaFields& closed = areas.back().fields;
    // The largest int16_t value, above every entry of kLevels.
    closed.accessLevel = 32767;
    closed.exactLevel = false;
    closed.visibleToAll = true;
  }
}

}  // namespace mkbbs
