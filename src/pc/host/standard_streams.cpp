/*
 * Sends text straight to the descriptors through WriteAll, past stdio's buffers, and drops its
 * result.
 */
#include "pc/host/standard_streams.h"

#include <unistd.h>

#include "pc/host/write_all.h"

namespace pc::host {

void WriteStandardOutput(std::string_view text) {
  WriteAll(STDOUT_FILENO, text);
}

void WriteStandardError(std::string_view text) {
  WriteAll(STDERR_FILENO, text);
}

}  // namespace pc::host
