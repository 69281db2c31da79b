#include "host_files.h"

#include <fstream>
#include <sstream>

namespace sim {

std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

void PutHostFile(const std::filesystem::path& path, std::string_view content,
                 std::ios::openmode mode) {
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

}  // namespace sim
