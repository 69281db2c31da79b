/*
 * Takes each procedure off the list before calling it, so a nested RunAll cannot run it twice.
 */
#include "pc/exit_procedures.h"

#include <utility>

namespace pc {

void ExitProcedures::Install(std::function<void()> procedure) {
  procedures_.push_back(std::move(procedure));
}

void ExitProcedures::RunAll() {
  while (!procedures_.empty()) {
    std::function<void()> procedure = std::move(procedures_.back());
    procedures_.pop_back();
    procedure();
  }
}

}  // namespace pc
