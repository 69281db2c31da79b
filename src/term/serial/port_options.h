#pragma once

#include <cstdint>

namespace serial {

// The option bits of a port.
inline constexpr uint16_t kOptionTakeWhatArrived = 0x0001;  // string reads take a partial string
inline constexpr uint16_t kOptionKeepTerminator = 0x0002;
inline constexpr uint16_t kOptionWriteAnyway = 0x0004;  // a string write that does not fit
inline constexpr uint16_t kOptionIgnoreCase = 0x0008;   // terminator sets
inline constexpr uint16_t kOptionRestoreOnClose = 0x0010;
inline constexpr uint16_t kOptionHangUpOnClose = 0x0020;  // DTR and RTS drop on close
inline constexpr uint16_t kOptionRaiseLinesOnOpen = 0x0040;
inline constexpr uint16_t kOptionSecondController = 0x1000;  // set by the driver alone

// Hardware flow options of EnableHardwareFlow.
inline constexpr uint8_t kFlowUseDtr = 0x01;
inline constexpr uint8_t kFlowUseRts = 0x02;
inline constexpr uint8_t kFlowRequireDsr = 0x04;
inline constexpr uint8_t kFlowRequireCts = 0x08;
inline constexpr uint8_t kFlowDtrActiveLow = 0x10;
inline constexpr uint8_t kFlowRtsActiveLow = 0x20;
inline constexpr uint8_t kFlowDsrActiveLow = 0x40;
inline constexpr uint8_t kFlowCtsActiveLow = 0x80;

// What OpenPort uses.
inline constexpr uint16_t kDefaultInputBufferSize = 2048;
inline constexpr uint16_t kDefaultOutputBufferSize = 2078;
inline constexpr uint16_t kDefaultOptions = 0x0077;
inline constexpr uint8_t kDefaultXon = 0x11;
inline constexpr uint8_t kDefaultXoff = 0x13;

inline constexpr uint32_t kMinBufferSize = 10;
inline constexpr uint32_t kMaxBufferSize = 65521;

}  // namespace serial
