#pragma once

#include "mkbbs/bbs_generator.h"
#include "sim_machine.h"

namespace sim {

// A generated BBS tree on the simulated machine's drive C:. The tree's DOS
// paths (bbsDirectory, dropDirectory, doorDirectory...) name its files there.
mkbbs::BbsTree BuildBbs(SimMachine& sim, const mkbbs::BbsOptions& options = {});

}  // namespace sim
