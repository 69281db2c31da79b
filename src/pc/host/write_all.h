#pragma once

#include <cstddef>
#include <string_view>

namespace pc::host {

// Writes every byte, again after a signal cuts a write short; false as soon
// as the descriptor takes no more (closed, an error, or full when it does
// not block). Safe inside a signal handler.
bool WriteAll(int fd, const void* data, size_t size);

inline bool WriteAll(int fd, std::string_view text) {
  return WriteAll(fd, text.data(), text.size());
}

}  // namespace pc::host
