#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sim {

// Whole host files as bytes: what a test puts on disk before a run and reads
// back after it. A file that cannot be read reads as empty; writing makes the
// parent directories and replaces what was there, appending adds to its end.
std::string ReadHostFile(const std::filesystem::path& path);
void WriteHostFile(const std::filesystem::path& path, std::string_view content);
void AppendHostFile(const std::filesystem::path& path, std::string_view content);

// Sets a directory's modification time to now plus `seconds`: an hour back
// is long settled, an hour ahead is changed however slowly a test runs. A
// directory's index is kept only once it has settled. False if it fails.
bool DateHostDirectory(const std::filesystem::path& directory, long seconds);

}  // namespace sim
