#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pc/dos/file_system.h"

namespace pc {

// One entry of a host directory as the door's keeper of leftovers sees it:
// files DOS cannot name (a device's name, a staging directory) included.
struct HostEntry {
  std::string name;
  bool directory = false;
  uint64_t bytes = 0;  // a directory: the bytes of every file below it
  dos::FileStamp stamp;
};

// The entry at a host path, not followed when it is a link; nothing when absent.
std::optional<HostEntry> DescribeHostEntry(const std::string& path);

// Every entry of the directory but "." and "..", in name order; empty when
// it cannot be read. Symbolic links are listed as they are, never followed.
std::vector<HostEntry> ListHostEntries(const std::string& directory);

// Moves the file or directory `from` into `toDirectory` (created when
// missing) under `name`, or, when that is taken, under `name` + "." + n for
// the first free n: nothing there is ever replaced. On one file system this
// is a rename; across file systems each file is copied, synced and linked
// under its new name before the original goes. Returns the name it now has.
std::optional<std::string> KeepHostEntry(const std::string& from, const std::string& toDirectory,
                                         const std::string& name);

}  // namespace pc
