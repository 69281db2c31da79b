#pragma once

#include <vector>

#include "mkbbs/bbs_generator.h"

namespace mkbbs {

// The areas of a tree, their files and listing lines, all drawn from the
// seed; nothing is written.
std::vector<GeneratedArea> PlanAreas(const BbsOptions& options, const std::string& areaRoot,
                                     const std::string& listingDirectory);

// What the queue dialogues need of a tree, laid over a plan: area 1 open to
// every caller, its first file (12,345 bytes) also in area 2 and its first
// listing line running on over two continuation marks; the last area (of
// three or more) closed to every caller but its listing visible to all.
void ShapeQueueAreas(std::vector<GeneratedArea>& areas);

}  // namespace mkbbs
