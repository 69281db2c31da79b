#pragma once

#include <poll.h>

#include <string>
#include <vector>

#include "pc/host/line_binding.h"

namespace pc::host {

// Services the binding, waiting on its own descriptors (never a fixed sleep),
// until `done` holds or about two seconds have gone by.
template <typename Done>
bool ServiceUntil(LineBinding& line, Done done) {
  for (int pass = 0; pass < 200; ++pass) {
    line.Service();
    if (done()) return true;
    std::vector<pollfd> fds;
    line.AddPollDescriptors(fds, true);
    poll(fds.data(), fds.size(), 10);
  }
  line.Service();
  return done();
}

// Collects what the caller sent until `count` bytes have come.
inline std::string ReceiveBytes(LineBinding& line, size_t count) {
  std::string got;
  ServiceUntil(line, [&] {
    while (auto byte = line.Receive()) got += static_cast<char>(byte->value);
    return got.size() >= count;
  });
  return got;
}

// Reads from the caller's end until `count` bytes or the far end closes.
inline std::string ReadFrom(int fd, size_t count) {
  std::string got;
  for (int pass = 0; pass < 200 && got.size() < count; ++pass) {
    pollfd one{fd, POLLIN, 0};
    if (poll(&one, 1, 10) <= 0) continue;
    char buffer[256];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

}  // namespace pc::host
