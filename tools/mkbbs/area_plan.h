#pragma once

#include <vector>

#include "mkbbs/bbs_generator.h"

namespace mkbbs {

// The areas of a tree, their files and listing lines, all drawn from the
// seed; nothing is written.
std::vector<GeneratedArea> PlanAreas(const BbsOptions& options, const std::string& areaRoot,
                                     const std::string& listingDirectory);

}  // namespace mkbbs
