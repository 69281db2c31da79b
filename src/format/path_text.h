#pragma once

#include <string>
#include <string_view>

namespace format {

// The path with '\' appended, unless it is empty or ends in '/', ':' or '\'.
std::string EnsureDirSlash(std::string_view path);
// The part after the last '/', ':' or '\' (the whole path when it has none).
std::string FileNamePart(std::string_view path);
// Everything up to the last '/', ':' or '\'; that separator is dropped when it
// is a backslash that is neither the first character nor after a drive colon.
// Empty when the path has no separator.
std::string DirectoryPart(std::string_view path);
// The name unchanged when it has an extension (a '.' after its last '\') or
// is empty; else name + "." + extension (at most 4 characters of it).
std::string WithDefaultExtension(std::string_view name, std::string_view extension);

}  // namespace format
