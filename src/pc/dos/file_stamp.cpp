/*
 * Converts between host seconds and the packed DOS date and time by way of local calendar fields,
 * so both directions depend on the process's time zone.
 */
#include "pc/dos/file_stamp.h"

#include <algorithm>

namespace pc::dos {
namespace {

constexpr int kFirstYear = 1980;
constexpr int kLastYear = 2107;

}  // namespace

FileStamp StampFromHostTime(std::time_t time) {
  std::tm local{};
  if (localtime_r(&time, &local) == nullptr) return FileStamp{(1 << 5) | 1, 0};
  int year = local.tm_year + 1900;
  if (year < kFirstYear) return FileStamp{(1 << 5) | 1, 0};
  if (year > kLastYear) {
    return FileStamp{static_cast<uint16_t>(((kLastYear - kFirstYear) << 9) | (12 << 5) | 31),
                     static_cast<uint16_t>((23 << 11) | (59 << 5) | 29)};
  }
  FileStamp stamp;
  stamp.date =
      static_cast<uint16_t>(((year - kFirstYear) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  // A leap second of 60 is held to 59, so the stored half never exceeds 29.
  stamp.time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) |
                                     (std::min(local.tm_sec, 59) / 2));
  return stamp;
}

std::time_t HostTimeFromStamp(FileStamp stamp) {
  std::tm local{};
  local.tm_year = (stamp.date >> 9) + kFirstYear - 1900;
  // A zero month or day is raised to 1; otherwise mktime would carry date 0 back to 30 November
  // 1979.
  local.tm_mon = std::max((stamp.date >> 5) & 0x0F, 1) - 1;
  local.tm_mday = std::max(stamp.date & 0x1F, 1);
  local.tm_hour = stamp.time >> 11;
  local.tm_min = (stamp.time >> 5) & 0x3F;
  local.tm_sec = (stamp.time & 0x1F) * 2;
  // Lets mktime work out whether daylight saving time applies on that date.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace pc::dos
