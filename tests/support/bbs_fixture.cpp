#include "bbs_fixture.h"

namespace sim {

mkbbs::BbsTree BuildBbs(SimMachine& sim, const mkbbs::BbsOptions& options) {
  return mkbbs::GenerateBbs(sim.root(), options);
}

}  // namespace sim
