#pragma once

#include <cstdint>
#include <string>

namespace bbs {

// The caller as the drop file gives it. Lines the door only carries are kept
// to be written back exactly as read.
struct CallerRecord {
  int16_t userRecordNumber = 0;
  std::string fullName;   // up to 30
  std::string password;   // up to 30; never shown or logged
  std::string firstName;  // up to 30
  // Wide enough for every speed a drop file gives (DOOR.SYS says 57600 or
  // 115200); 0 means a local run.
  int32_t connectSpeed = 0;
  uint8_t comPort = 0;
  int32_t minutesLeft = 0;
  int32_t sfLine8 = 0;
  std::string bbsDirectory;  // up to 255; file names are appended directly
  bool ansiGraphics = false;
  int16_t securityLevel = 0;
  int16_t totalUploads = 0;
  int16_t totalDownloads = 0;
  int16_t sfLine14 = 0;
  int32_t sfLine15 = 0;
  int32_t timeCreditSeconds = 0;
  bool sfLine17 = false;
  bool sfLine18 = false;
  bool openAtConnectSpeed = false;
  int32_t maxPortSpeed = 0;
  bool errorCorrecting = false;
  uint8_t sfLine22 = 0;
  uint8_t sfLine23 = 0;
  uint8_t nodeNumber = 0;
  int16_t maxDownloadsPerDay = 0;
  int16_t downloadsToday = 0;
  int32_t maxDownloadBytesPerDay = 0;
  int32_t downloadBytesToday = 0;
  int32_t totalUploadKilobytes = 0;
  int32_t totalDownloadKilobytes = 0;
  std::string phoneNumber;  // up to 12
  std::string location;     // up to 30
  int16_t sfLine33 = 0;

  bool operator==(const CallerRecord&) const = default;
};

}  // namespace bbs
