#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/clock.h"
#include "pc/machine.h"

namespace errors {

// Text built in a fixed buffer, without allocating, so that a signal handler
// can build the same report as the normal end. Text beyond the buffer is cut.
class ReportText {
 public:
  static constexpr size_t kCapacity = 2048;

  void Append(std::string_view text);
  void AppendRepeated(char c, size_t count);
  // Decimal, right-aligned with blanks in width places (wider values as they are).
  void AppendNumber(int32_t value, size_t width = 0);
  // Four upper-case hexadecimal digits.
  void AppendHex4(uint16_t value);
  void AppendLine(std::string_view text = {});  // text, CR LF
  void Clear() { size_ = 0; }

  std::string_view view() const { return {bytes_, size_}; }

 private:
  char bytes_[kCapacity];
  size_t size_ = 0;
};

// "FATAL ERROR: Division by zero", "UNKNOWN ERROR: 999".
void AppendErrorText(ReportText& out, int32_t number);
std::string ErrorText(int32_t number);
// "Monday March 7, 1994".
void AppendDateText(ReportText& out, const pc::DosDate& date);
// "1:05:09 p.m.".
void AppendTimeText(ReportText& out, const pc::DosTime& time);
// "0012:00AF": the segment (address div 65536) and the offset.
void AppendErrorAddress(ReportText& out, uint32_t address);

// The ten lines appended to MIRALOFT.ERR.
void AppendReportLines(ReportText& out, std::string_view programName, const pc::RuntimeError& error,
                       const pc::DosDate& date, const pc::DosTime& time);
// The framed console notice: a bell, then four lines of the shading character.
void AppendNotice(ReportText& out, const pc::RuntimeError& error);
// Code-page-437 text for the host terminal: the shading character as its
// Unicode form, other characters from 0x80 as '?'.
void AppendForHostTerminal(ReportText& out, std::string_view cp437);

}  // namespace errors
