#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mkbbs {

// The caller a generated drop file describes.
struct CallerSpec {
  int userRecordNumber = 17;
  std::string fullName = "JOHN SAMPLE";
  std::string password = "OPEN SESAME";
  int32_t connectSpeed = 0;  // 0: a local run
  int comPort = 1;
  int32_t minutesLeft = 60;
  int securityLevel = 50;
  bool ansiGraphics = true;
  int totalUploads = 12;
  int totalDownloads = 34;
  int32_t timeCreditSeconds = 0;
  bool openAtConnectSpeed = false;
  int32_t maxPortSpeed = 38400;
  bool errorCorrecting = true;
  int maxDownloadsPerDay = 20;
  int downloadsToday = 2;
  int32_t maxDownloadBytesPerDay = 2000000;
  int32_t downloadBytesToday = 150000;
  int32_t totalUploadKilobytes = 480;
  int32_t totalDownloadKilobytes = 2200;
  std::string phoneNumber = "555-555-0123";
  std::string location = "SPRINGFIELD, USA";
};

// The BBS's 33-line layout; `bbsDirectory` is line 9.
std::vector<std::string> SpitfireDropLines(const CallerSpec& caller, int node,
                                           const std::string& bbsDirectory);
// The 52-line DOOR.SYS layout; `bbsDirectory` is line 34.
std::vector<std::string> DoorSysDropLines(const CallerSpec& caller, int node,
                                          const std::string& bbsDirectory);

}  // namespace mkbbs
