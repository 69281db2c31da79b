#include "bbs_fixture.h"

#include <sys/resource.h>

#include <csignal>

namespace sim {

mkbbs::BbsTree BuildBbs(SimMachine& sim, const mkbbs::BbsOptions& options) {
  return mkbbs::GenerateBbs(sim.root(), options);
}

DiskFullAt::DiskFullAt(uint64_t bytes) {
  // Without this the host would end the process at the limit instead of
  // failing the write.
  previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  previousSoftLimit_ = limit.rlim_cur;
  previousHardLimit_ = limit.rlim_max;
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

DiskFullAt::~DiskFullAt() {
  rlimit previous{previousSoftLimit_, previousHardLimit_};
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler_);
}

}  // namespace sim
