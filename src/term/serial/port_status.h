#pragma once

#include <cstdint>

namespace serial {

// The codes the driver leaves in its status word, PortStatus. Errors that go
// through ReportPortError carry kReportOffset on top of the base code: a
// timed read that runs out of time leaves kTimeOut + kReportOffset.
inline constexpr uint16_t kReportOffset = 10000;

inline constexpr uint16_t kNoError = 0;
inline constexpr uint16_t kNoMemory = 8;
inline constexpr uint16_t kNoFreeSlot = 2900;  // no port slot or interrupt entry
inline constexpr uint16_t kOverrunError = 2901;
inline constexpr uint16_t kParityError = 2902;
inline constexpr uint16_t kFramingError = 2903;
inline constexpr uint16_t kBlockShort = 2920;      // fewer bytes than asked, no terminator
inline constexpr uint16_t kBufferOverflow = 2921;  // input overflowed or output full
inline constexpr uint16_t kInputEmpty = 2922;
inline constexpr uint16_t kTimeOut = 2923;
inline constexpr uint16_t kStringShort = 2924;    // input ran out before terminator or maximum
inline constexpr uint16_t kStringTooLong = 2925;  // 255 characters and no terminator
inline constexpr uint16_t kWaitStopped = 2926;    // the wait hook asked to stop
inline constexpr uint16_t kBufferSizeRange = 8901;
inline constexpr uint16_t kNoUart = 8906;
inline constexpr uint16_t kFlowThresholdRange = 18901;
inline constexpr uint16_t kSpeedRange = 18903;
inline constexpr uint16_t kInvalidArgument = 18904;

}  // namespace serial
