#pragma once

#include "queues/queue_floor.h"

namespace queues {

// One area's file listing, paged with the MORE prompt.
void ShowAreaListing(QueueFloor& floor, int area);

// The areas shown on one page of the View File Lists menu.
struct AreaPage {
  int first = 1;
  int last = 0;
  friend bool operator==(const AreaPage&, const AreaPage&) = default;
};
AreaPage FirstAreaPage(int areaCount);
// Both wrap round. With ten areas or fewer there is one page, and no page
// ever names an area outside 1 to areaCount.
AreaPage NextAreaPage(AreaPage page, int areaCount);
AreaPage PreviousAreaPage(AreaPage page, int areaCount);

// Main menu V: pages of areas, one chosen by its number to read its listing.
void ViewFileListsMenu(QueueFloor& floor);

}  // namespace queues
