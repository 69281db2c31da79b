/*
 * Passes the text to bbs::AppendToSharedFile under the fixed capture file name.
 */
#include "console/capture_file.h"

#include "bbs/door_log.h"

namespace console {

uint16_t AppendCapture(pc::dos::FileSystem& files, std::string_view text) {
  return bbs::AppendToSharedFile(files, kCaptureFile, text);
}

}  // namespace console
