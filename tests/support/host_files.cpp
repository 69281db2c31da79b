/*
 * Reads, writes and dates files on the host's disk for tests, byte for byte.
 */
#include "host_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>
#include <sstream>

namespace sim {

std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that did not open adds nothing to the stream, so the result is an empty string and not
  // an error.
  text << in.rdbuf();
  return text.str();
}

namespace {

void PutHostFile(const std::filesystem::path& path, std::string_view content,
                 std::ios::openmode mode) {
  // A bare file name has an empty parent path, which names no directory to make.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | mode);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

}  // namespace

void WriteHostFile(const std::filesystem::path& path, std::string_view content) {
  PutHostFile(path, content, std::ios::trunc);
}

void AppendHostFile(const std::filesystem::path& path, std::string_view content) {
  PutHostFile(path, content, std::ios::app);
}

bool DateHostDirectory(const std::filesystem::path& directory, long seconds) {
  // The access time is left alone; -3600 dates the directory an hour back. Creating a file in it
  // afterwards would set the modification time anew, so this comes last.
  timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) + seconds, 0}};
  return utimensat(AT_FDCWD, directory.c_str(), times, 0) == 0;
}

}  // namespace sim
