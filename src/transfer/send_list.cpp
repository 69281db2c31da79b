/*
 * Turns the download queue into a text file, one path to a CR LF line, stopping at the first
 * failed write.
 */
#include "transfer/send_list.h"

#include <algorithm>
#include <string>

namespace transfer {

bool WriteSendList(pc::dos::FileSystem& files, std::string_view path,
                   const queues::DownloadQueue& queue) {
  // DOS will not delete a read-only file, so the attributes go first. Both results are ignored: a
  // name that still stands makes CreateNew fail.
  files.SetAttributes(path, 0);
  files.Delete(path);
  pc::dos::DosResult<pc::dos::Handle> list = files.CreateNew(path);
  if (!list.ok()) return false;
  size_t count =
      std::min(static_cast<size_t>(std::max<int16_t>(queue.count, 0)), queue.paths.size());
  bool written = true;
  for (size_t i = 0; i < count && written; ++i) {
    std::string line = queue.paths[i] + "\r\n";
    auto bytes = std::span(reinterpret_cast<const uint8_t*>(line.data()), line.size());
    pc::dos::DosResult<uint32_t> put = files.Write(list.value, bytes);
    written = put.ok() && put.value == line.size();
  }
  files.Close(list.value);  // a close error is of no consequence to the list
  return written;
}

}  // namespace transfer
