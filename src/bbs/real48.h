#pragma once

#include <cstdint>
#include <span>

namespace bbs {

// The BBS's 6-byte real: byte 0 the exponent biased by 129 (0: the value 0),
// bytes 1-5 the fraction, least significant first, the sign in the top bit of
// byte 5, with an implied leading 1.
double DecodeReal48(std::span<const uint8_t, 6> bytes);

}  // namespace bbs
