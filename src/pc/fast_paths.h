#pragma once

namespace pc {

// The UART model, the bus's register window and the door's serial driver each
// have a quicker way for the case that dominates a run: a text going out, one
// byte a transmitter-empty interrupt, with nothing else happening. The general
// way is the definition of the behaviour; the quick way must leave the same
// bytes on the line and the same interrupts behind it. Tests prove that by
// running a case twice, once with this switch set, and comparing.
//
// Each object reads the switch once, when it is made: set it before the
// machine and the driver are built, and leave it until they are gone.
inline bool generalPathsOnly = false;

// Sets the switch for a scope (a test's whole machine).
class GeneralPathsOnly {
 public:
  explicit GeneralPathsOnly(bool on = true) : before_(generalPathsOnly) { generalPathsOnly = on; }
  ~GeneralPathsOnly() { generalPathsOnly = before_; }
  GeneralPathsOnly(const GeneralPathsOnly&) = delete;
  GeneralPathsOnly& operator=(const GeneralPathsOnly&) = delete;

 private:
  bool before_;
};

}  // namespace pc
