/*
 * Splits and completes path text by looking at its characters alone. Three of the functions share
 * one set of separators, while WithDefaultExtension goes by backslashes only.
 */
#include "format/path_text.h"

namespace format {
namespace {

constexpr std::string_view kSeparators = "/:\\";
constexpr size_t kMaxExtension = 4;

}  // namespace

std::string EnsureDirSlash(std::string_view path) {
  std::string result(path);
  if (!result.empty() && kSeparators.find(result.back()) == std::string_view::npos) {
    result += '\\';
  }
  return result;
}

std::string FileNamePart(std::string_view path) {
  size_t last = path.find_last_of(kSeparators);
  if (last == std::string_view::npos) return std::string(path);
  return std::string(path.substr(last + 1));
}

std::string DirectoryPart(std::string_view path) {
  size_t last = path.find_last_of(kSeparators);
  if (last == std::string_view::npos) return {};
  // "C:\DIR\FILE" gives "C:\DIR", but "C:\FILE" keeps "C:\", where the backslash means the root.
  // Testing for position 0 first keeps path[last - 1] in range.
  bool keepsBackslash = last == 0 || path[last - 1] == ':';
  bool dropSeparator = path[last] == '\\' && !keepsBackslash;
  return std::string(path.substr(0, dropSeparator ? last : last + 1));
}

std::string WithDefaultExtension(std::string_view name, std::string_view extension) {
  if (name.empty()) return {};
  size_t lastBackslash = name.rfind('\\');
  // Starting past the last backslash keeps a dot in a directory name from counting: "A.B\C" still
  // gets the extension.
  size_t nameStart = lastBackslash == std::string_view::npos ? 0 : lastBackslash + 1;
  if (name.find('.', nameStart) != std::string_view::npos) return std::string(name);
  return std::string(name) + "." + std::string(extension.substr(0, kMaxExtension));
}

}  // namespace format
