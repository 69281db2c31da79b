#pragma once

#include <cstdint>

#include "mkbbs/bbs_generator.h"
#include "sim_machine.h"

namespace sim {

// A generated BBS tree on the simulated machine's drive C:. The tree's DOS
// paths (bbsDirectory, dropDirectory, doorDirectory...) name its files there.
mkbbs::BbsTree BuildBbs(SimMachine& sim, const mkbbs::BbsOptions& options = {});

// While it lives, no file this process writes grows past `bytes`: a write
// across the limit comes up short and the next one fails, as on a full disk.
class DiskFullAt {
 public:
  explicit DiskFullAt(uint64_t bytes);
  ~DiskFullAt();
  DiskFullAt(const DiskFullAt&) = delete;
  DiskFullAt& operator=(const DiskFullAt&) = delete;

 private:
  uint64_t previousSoftLimit_ = 0;
  uint64_t previousHardLimit_ = 0;
  void (*previousHandler_)(int) = nullptr;
};

}  // namespace sim
