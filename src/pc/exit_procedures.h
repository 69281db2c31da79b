#pragma once

#include <functional>
#include <vector>

namespace pc {

// The exit-procedure chain: each installed procedure runs once, the last
// installed first, at every end of the program.
class ExitProcedures {
 public:
  void Install(std::function<void()> procedure);
  // Runs every procedure not yet run; a procedure may install no new ones.
  void RunAll();
  bool Empty() const { return procedures_.empty(); }

 private:
  std::vector<std::function<void()>> procedures_;
};

}  // namespace pc
