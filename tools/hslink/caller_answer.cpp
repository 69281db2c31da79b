/*
 * Reads the caller's bytes one by one until ZDLE, Esc or an Enter not preceded by just "rz"
 * settles the answer, which then stays.
 */
#include "hslink/caller_answer.h"

namespace hslink {
namespace {

constexpr char kZdle = '\x18';
constexpr char kEscape = '\x1b';
constexpr std::string_view kSenderStart = "rz";

}  // namespace

CallerAnswer CallerAnswerWatch::Take(std::string_view bytes) {
  zmodemHeard_ = zmodemHeard_ || bytes.find(kZdle) != std::string_view::npos;
  for (char c : bytes) {
    if (answer_ != CallerAnswer::kNothingYet) break;
    if (c == kZdle) {
      answer_ = CallerAnswer::kZmodem;
    } else if (c == kEscape || (c == '\r' && typed_ != kSenderStart)) {
      answer_ = CallerAnswer::kFinished;
    } else if (c == '\r' || c == '\n') {
      typed_.clear();
    } else if (typed_.size() <= kSenderStart.size()) {
      // Stops growing at three characters, enough to tell "rz" from a longer line.
      typed_ += c;
    }
  }
  return answer_;
}

}  // namespace hslink
