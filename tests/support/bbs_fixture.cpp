#include "bbs_fixture.h"

namespace sim {

mkbbs::BbsTree BuildBbs(SimMachine& sim, const mkbbs::BbsOptions& options) {
  return mkbbs::GenerateBbs(sim.root(), options);
}

DiskFullAt::DiskFullAt(uint64_t bytes) {
  // Without this the host would end the process at the limit instead of
  // failing the write.
  previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  getrlimit(RLIMIT_FSIZE, &previous_);
  rlimit limit = previous_;
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

DiskFullAt::~DiskFullAt() {
  setrlimit(RLIMIT_FSIZE, &previous_);
  std::signal(SIGXFSZ, previousHandler_);
}

}  // namespace sim
